/*
 * Holds the messages of the sitejson namespace in Japanese and English and turns an id into
 * finished text. Reason() is the way in: it first has RegisterStrings() hand the table to the
 * platform string service, then asks that service for the text with its places filled. The module
 * name kModuleStrings is used both for registering and for loading, so the two calls must go on
 * using the same one.
 */
#include "components/converters/json/SiteJsonStrings.h"

#include "platform/Strings.h"

#include <mutex>

namespace sitejson {
namespace {

// Each row is the id, the Japanese text, then the English. Places are numbered so that a language
// may order them its own way: IDS_AT_BYTE with "bad number" and "17" reads "bad number at byte 17"
// in English, while the Japanese puts %2, the 17, in front. Both texts of a row must therefore
// mean the same argument by the same number.
const platform::TextPair kTexts[] = {
    {IDS_TREE_DAMAGED,
     "フォルダーのツリーが壊れています（リンクが輪になっているか範囲外を指しています）。"
     "'marivane-cli check' で調べてください",
     "the folder tree is damaged (circular or out-of-range links); run 'marivane-cli check'"},
    {IDS_RECORD_UNREADABLE, "レコード %1 を読み取れません", "record %1 cannot be read"},
    {IDS_CHILDREN_LIST, "\"children\" はリストでなければなりません", "\"children\" must be a list"},
    {IDS_WHERE, "%1（%2 行目）", "%1 (line %2)"},
    {IDS_WHERE_FAULT, "%1: %2", "%1: %2"},
    {IDS_ENTRY_OBJECT, "項目はオブジェクトでなければなりません", "an entry must be an object"},
    {IDS_KIND, "\"kind\" は \"folder\" か \"site\" でなければなりません", "\"kind\" must be \"folder\" or \"site\""},
    {IDS_NOTES_DIGITS, "\"notes\" は小文字の 16 進数字 %1 文字でなければなりません",
     "\"notes\" must be %1 lower-case hexadecimal digits"},
    {IDS_MUST_BE_STRING, "\"%1\" は文字列でなければなりません", "\"%1\" must be a string"},
    {IDS_MUST_BE_BOOL, "\"%1\" は true か false でなければなりません", "\"%1\" must be true or false"},
    {IDS_NOT_SHIFT_JIS, "\"%1\" に Shift-JIS で表せない文字があります",
     "\"%1\" holds a character Shift-JIS cannot represent"},
    {IDS_TOO_LONG, "\"%1\" は Shift-JIS で %2 バイトです。入るのは %3 バイトまでです",
     "\"%1\" is %2 bytes in Shift-JIS; at most %3 fit"},
    {IDS_HOLDS_NUL, "\"%1\" に NUL 文字があります", "\"%1\" holds a NUL"},
    {IDS_WHOLE_NUMBER, "\"%1\" は整数でなければなりません", "\"%1\" must be a whole number"},
    {IDS_OUTSIDE, "\"%1\" が %2 で、%3～%4 の範囲外です", "\"%1\" is %2, outside %3..%4"},
    {IDS_WRITING_FAILED, "「%1」の書き込みに失敗しました（%2）", "writing \"%1\" failed: %2"},
    {IDS_NOT_VALID_JSON, "正しい JSON ではありません（%1）", "not valid JSON (%1)"},
    {IDS_EXPECTED_ROOT, "{\"root\": ENTRY} の形ではありません", "expected {\"root\": ENTRY}"},
    {IDS_AT_BYTE, "%2 バイト目：%1", "%1 at byte %2"},
    {IDS_SHORT_U_ESCAPE, "\\u エスケープが短すぎます", "short \\u escape"},
    {IDS_BAD_U_ESCAPE, "\\u エスケープが正しくありません", "bad \\u escape"},
    {IDS_EXPECTED_STRING, "文字列がありません", "expected a string"},
    {IDS_UNTERMINATED_STRING, "文字列が閉じていません", "unterminated string"},
    {IDS_CONTROL_CHARACTER, "文字列の中に制御文字があります", "control character in a string"},
    {IDS_LONE_SURROGATE, "サロゲートが対になっていません", "lone surrogate"},
    {IDS_BAD_ESCAPE, "エスケープが正しくありません", "bad escape"},
    {IDS_BAD_NUMBER, "数値が正しくありません", "bad number"},
    {IDS_UNEXPECTED_CHARACTER, "予期しない文字があります", "unexpected character"},
    {IDS_UNEXPECTED_END, "途中で終わっています", "unexpected end"},
    {IDS_EXPECTED_KEY, "\"key\": がありません", "expected \"key\":"},
    {IDS_EXPECTED_OBJECT_END, ", か } がありません", "expected , or }"},
    {IDS_EXPECTED_ARRAY_END, ", か ] がありません", "expected , or ]"},
    {IDS_TEXT_AFTER_VALUE, "値のあとに文字があります", "text after the value"},
};

} // namespace

// May be called again and from several threads: only the first call registers the table.
void RegisterStrings()
{
    static std::once_flag once;
    // A thread that arrives during the first call waits here until the table is complete, so no
    // caller goes on to load from a half-registered one.
    std::call_once(once, [] {
        platform::RegisterTextPairs(kModuleStrings, kTexts);
    });
}

// The arguments fill the places by position, the first one %1. They are views, so their text has
// to live until the call returns.
std::string Reason(unsigned id, std::initializer_list<std::string_view> arguments)
{
    RegisterStrings();
    // The module name goes along with the id because numbers repeat between modules: 103 is
    // IDS_WHERE here and a converter's name in the converter module's class table.
    return platform::LoadFormat(id, kModuleStrings, arguments);
}

} // namespace sitejson
