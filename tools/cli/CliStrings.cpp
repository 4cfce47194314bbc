/*
 * Keeps the wording of the tool's messages in one table, Japanese beside English, and turns a
 * message id with its arguments into finished text. A call to Msg first makes sure the table has
 * been handed to the platform's string store, then asks that store for the text with its places
 * filled. Registration and lookup meet only through the module name kModuleStrings and the id, so
 * both must agree on the two sides. The language is not chosen here: both forms are registered,
 * and the lookup receives no language argument. The one piece of changing state in this code is
 * the flag that limits registration to a single pass.
 */
#include "tools/cli/CliStrings.h"

#include "platform/Strings.h"

#include <mutex>

namespace cli {
namespace {

// One row of the table. Rows are filled by position, and both texts have the same type, so
// swapping them compiles without complaint and shows each language to the wrong reader. For
// example, the row {IDS_REPLACED, "%1 を置き換えました", "replaced %1"} makes Msg(IDS_REPLACED,
// {"a.json"}) read "replaced a.json" in English.
struct Text {
    // A StringId value, not a position in the table. The numbers have gaps between groups: the
    // second row is 101 and the third is 120. Rows may therefore stand in any order, but two rows
    // must not share an id, since the id and the module name are all that tell texts apart.
    unsigned id;
    // Registered without a language argument, as the program's own text. The digits of its places
    // are plain ASCII (%1), even where the punctuation around them is full width.
    const char* japanese;
    // Must use the same place numbers for the same things as the Japanese form, because one
    // argument list serves whichever language is shown. Text goes in exactly where the place
    // stands: "known:%2" has no space after the colon, so an argument that needs one must bring it
    // along.
    const char* english;
};

// Each text beside its English form; paths and values go into the places.
const Text kTexts[] = {
    {IDS_UNKNOWN_COMMAND, "不明なコマンドです：'%1'", "unknown command '%1'"},
    {IDS_TEXTS_MISSING, "プログラムの文字列がありません", "the program's texts are missing"},

    {IDS_PATH_REASON, "%1: %2", "%1: %2"},
    {IDS_STANDARD_INPUT, "標準入力", "standard input"},
    {IDS_STANDARD_OUTPUT, "標準出力", "standard output"},
    {IDS_NO_SUCH_FILE, "ファイルがありません", "no such file"},
    {IDS_CANNOT_BE_READ, "%1: 読み取れません（%2）", "%1: cannot be read (%2)"},
    {IDS_LARGER_THAN, "%1: %2 MiB を超えています。観測地の一覧ではありません", "%1: larger than %2 MiB; not a site list"},
    {IDS_CANNOT_OPEN_FOR_WRITING, "%1: 書き込み用に開けません（%2）", "%1: cannot be opened for writing (%2)"},
    {IDS_IS_FOLDER_NOT_FILE, "%1: フォルダーです。ファイルではありません", "%1: is a folder, not a file"},
    {IDS_IS_BLOCK_DEVICE, "%1: ブロックデバイスです。ファイルではありません", "%1: is a block device, not a file"},
    {IDS_CANNOT_BE_OPENED, "%1: 開けません（%2）", "%1: cannot be opened (%2)"},
    {IDS_CONVERTED_UNREADABLE, "%1: 変換したファイルを読み取れません（%2）",
     "%1: the converted file cannot be read (%2)"},
    {IDS_APPEND_AND_FORCE, "--append と --force は同時に指定できません", "--append and --force exclude each other"},
    {IDS_CANNOT_APPEND, "この形式には追加できません。%1 を置き換えるには --force を指定してください",
     "this format cannot be appended to; use --force to replace %1"},
    {IDS_LINK_TO_MISSING_FILE, "%1: 存在しないファイルへのリンクです", "%1: is a link to a missing file"},
    {IDS_IS_THE_SOURCE, "%1: 書き出す元の観測地情報ファイルです。別の出力先を指定してください",
     "%1: is the site file being exported; choose another output"},
    {IDS_IS_FOLDER_GIVE_NAME, "%1: フォルダーです。ファイル名を指定してください", "%1: is a folder; give a file name"},
    {IDS_IS_DEVICE, "%1: デバイスです。書き込みません", "%1: is a device; refusing to write to it"},
    {IDS_IS_SITE_FILE_FORCE, "%1: Marivane の観測地情報ファイルです。置き換えるには --force を指定してください",
     "%1: is a Marivane site file; use --force to replace it"},
    {IDS_EXISTS_APPEND_OR_FORCE,
     "%1: すでにあります。追加するには --append を、置き換えるには --force を指定してください",
     "%1: already exists; use --append to add to it or --force to replace it"},
    {IDS_EXISTS_FORCE, "%1: すでにあります。置き換えるには --force を指定してください",
     "%1: already exists; use --force to replace it"},
    {IDS_CANNOT_BE_WRITTEN_LEFT, "%1: 書き込めません（%2）。ファイルは元のままです",
     "%1: cannot be written (%2); it was left as it was"},
    {IDS_REPLACED, "%1 を置き換えました", "replaced %1"},
    {IDS_APPENDED, "%1 に追加しました", "appended to %1"},
    {IDS_NOT_A_FILE_NAME, "「%1」はファイル名ではありません", "'%1' is not a file name"},

    {IDS_NO_SUCH_FILE_CREATE, "ファイルがありません（'marivane-cli new' で作成できます）",
     "no such file (create it with 'marivane-cli new')"},
    {IDS_PERMISSION_DENIED, "アクセスが許可されていません", "permission denied"},
    {IDS_IS_FOLDER_NOT_SITE_FILE, "フォルダーです。観測地情報ファイルではありません", "is a folder, not a site file"},
    {IDS_NOT_REGULAR_FILE, "通常のファイルではありません（デバイスかパイプです）。観測地情報ファイルではありません",
     "is not a regular file (a device or a pipe), not a site file"},
    {IDS_IS_READ_ONLY, "読み取り専用です", "is read-only"},
    {IDS_READ_ONLY_FILE_SYSTEM, "読み取り専用のファイルシステムにあります", "is on a read-only file system"},
    {IDS_CANNOT_BE_WRITTEN_PERMISSION, "アクセスが許可されていません（書き込めません）",
     "permission denied (cannot be written)"},
    {IDS_NOT_VALID_JSON, "%1: 正しい JSON ではありません（%2）", "%1: not valid JSON (%2)"},
    {IDS_EXPECTED_ROOT, "%1: {\"root\": ENTRY} の形ではありません", "%1: expected {\"root\": ENTRY}"},
    {IDS_NOTHING_WRITTEN, "%1: %2。何も書き込んでいません", "%1: %2; nothing was written"},
    {IDS_WRITING_FAILED, "書き込みに失敗しました（%1）", "writing failed: %1"},
    {IDS_LEFT_UNCHANGED, "%1: %2。ファイルは変更していません", "%1: %2; the file was left unchanged"},
    {IDS_NAMES_REPLACED, "Shift-JIS で表せない文字を含む名前 %1 件の、その文字を「?」に置き換えました",
     "%1 name(s) held characters Shift-JIS cannot represent; replaced by \"?\""},
    {IDS_UNKNOWN_OPTION, "不明なオプションです：%1", "unknown option %1"},
    {IDS_UNKNOWN_FORMAT, "不明な形式です：'%1'。使える形式：%2", "unknown format '%1'; known:%2"},
    {IDS_FORMAT_NO_IMPORT, "形式 '%1' は取り込めません", "format '%1' cannot be imported"},
    {IDS_ZONES_NEED_NO_RULE, "--zones-from-position は夏時間規則を持たない形式に使います",
     "--zones-from-position is for formats without a rule"},
    {IDS_FORMAT_NO_EXPORT, "形式 '%1' には書き出せません", "format '%1' cannot be exported"},
    {IDS_PRETTY_IS_FOR_JSON, "--pretty は json 形式に使います", "--pretty is for the json format"},
    {IDS_TREE_DAMAGED, "%1: フォルダーのツリーが壊れています。'marivane-cli check' で調べてください",
     "%1: the folder tree is damaged; run 'marivane-cli check'"},
    {IDS_NAME_MUST_END_OBS, "%1: 観測地情報ファイルの名前は .obs で終わる必要があります",
     "%1: a site file name must end in .obs"},
    {IDS_EXISTS_FORCE_TO_REPLACE, "%1: すでにあります（置き換えるには --force を指定してください）",
     "%1: already exists (use --force to replace it)"},
    {IDS_IN_USE, "%1: ほかのプログラムが使用中です", "%1: in use by another program"},
    {IDS_CANNOT_BE_REPLACED, "%1: 置き換えられません", "%1: cannot be replaced"},
    {IDS_CANNOT_BE_CREATED_WHY, "%1: 作成できません（%2）", "%1: cannot be created: %2"},
    {IDS_CANNOT_BE_CREATED, "%1: 作成できません", "%1: cannot be created"},
    {IDS_CHECK_FAULT, "障害: %1", "fault: %1"},
    {IDS_CHECK_ENTRIES, "%1 項目", "%1 entries"},
    {IDS_CHECK_LOST, "注意: %1 個のレコードはツリーにも空きレコードにも属していません",
     "note: %1 records are neither in the tree nor free"},
    {IDS_FOLDER_CANNOT_BE_MADE, "%1: フォルダーを作成できません（%2）", "%1: the folder cannot be made (%2)"},
    {IDS_LINK_LEADS_NOWHERE, "存在しないファイルへのリンクです", "a link to a file that does not exist"},
    {IDS_LABEL_STANDARD, "標準の観測地情報ファイル", "standard site file"},
    {IDS_LABEL_FAVORITES, "よく行く観測地の観測地情報ファイル", "favourites site file"},
    {IDS_DEFAULT_NOT_SET, "%1: まだ設定されていません（'defaults --ensure' で作成します）",
     "%1: not set yet ('defaults --ensure' creates it)"},
    {IDS_DEFAULT_MISSING, "%1: %2（ありません。'defaults --ensure' で作成します）",
     "%1: %2 (missing; 'defaults --ensure' creates it)"},
    {IDS_NOT_SHIFT_JIS, "「%1」は Shift-JIS で書けません", "\"%1\" cannot be written in Shift-JIS"},
    {IDS_NO_FOLDER, "観測地情報ファイルにフォルダー「%1」はありません", "no folder \"%1\" in the site file"},
    {IDS_NO_ENTRY, "観測地情報ファイルに項目「%1」はありません", "no entry \"%1\" in the site file"},
    {IDS_SAVING_FAILED, "%1: 保存に失敗しました（%2）。ファイルは変更していません",
     "%1: saving failed: %2; the file was left unchanged"},
    {IDS_SAVING_DISK_FULL, "%1。%2 か一時フォルダー %3 の空きが足りません",
     "%1 (in %2 or the temporary folder %3)"},
    {IDS_LOCKED_NOTHING_WRITTEN, "%1: ほかのプログラムがロックしています。何も書き込んでいません",
     "%1: locked by another program; nothing was written"},
    {IDS_DAMAGED_NOTHING_WRITTEN,
     "%1: 壊れています（%2）。何も書き込んでいません（'marivane-cli check' で調べてください）",
     "%1: damaged: %2; nothing was written (run 'marivane-cli check')"},

    {IDS_CONVERTER_MISSING, "%1 形式の変換プラグイン（%2）がプラグインのフォルダーにありません",
     "the %1 converter (%2) is not in the plug-in folders"},
    {IDS_REASON_SEPARATOR, "　", "; "},
    {IDS_REASONS_NONE, "その形式のファイルではないか、壊れています", "not a file of that format, or damaged"},
    {IDS_TEMP_UNWRITABLE, "専用の一時フォルダーに書き込めません（%1）",
     "the private temporary folder cannot be written: %1"},
    {IDS_IMPORT_CANCELLED, "取り込みを中止しました。%1 は変更していません",
     "import cancelled; %1 was left unchanged"},
    {IDS_IMPORT_FAILED, "%1: %2 形式として取り込めませんでした（%3）。%4 は変更していません",
     "%1: could not be imported as %2 (%3); %4 was left unchanged"},
    {IDS_ERROR_LEFT_UNCHANGED, "%1。%2 は変更していません", "%1; %2 was left unchanged"},
    {IDS_ZONES_TAKEN, "取り込んだ観測地 %1 件に、その位置のタイムゾーンの時差と夏時間規則を設定しました",
     "%1 imported sites took the time difference and rule of their zone"},
    {IDS_SQLITE_LEFTOVER,
     "%1: SQLite の %2 が横に残っています（ほかのプログラムの書き込みが終わっていません）。KStars か sqlite3 で"
     "一度開いて SQLite に片付けさせてから、やり直してください。何も書き込んでいません",
     "%1: SQLite left %2 beside it (another program's write was not finished); open the database once with "
     "KStars or sqlite3 so that SQLite finishes it, then try again; nothing was written"},
    {IDS_EXPORT_CANCELLED, "書き出しを中止しました。%1 は元のままです", "export cancelled; %1 was left as it was"},
    {IDS_EXPORT_FAILED, "%1: %2 形式への書き出しに失敗しました（%3）。ファイルは元のままです",
     "%1: the %2 export failed (%3); the file was left as it was"},

    {IDS_PICK_EXPLORER_STAYS, "エクスプローラーは開いたままにします：観測地情報ファイルに保存していない変更があります",
     "the explorer stays open: its site files have changes not saved"},
    {IDS_PICK_TIMEOUT_RANGE, "--timeout には 0 より大きく 86400 以下の秒数を指定してください",
     "--timeout wants seconds between 0 and 86400"},
    {IDS_PICK_CANNOT_WATCH, "Ctrl-C を見張ることができません", "cannot watch for Ctrl-C"},
    {IDS_PICK_START_FAILED,
     "｢Marivane｣アプリケーションを起動できませんでした。インストールされていないか、正しくセットアップされていません",
     "the Marivane explorer could not be started: it is not installed or not set up correctly"},
    {IDS_PICK_SITE_UNREADABLE, "観測地を読み取れませんでした（%1）", "the site could not be read: %1"},
    {IDS_PICK_CLOSED_WITHOUT_SITE, "観測地が送られないまま、エクスプローラーが閉じられました",
     "the explorer was closed without sending a site"},
    {IDS_PICK_INTERRUPTED, "pick を中断しました。観測地は選ばれていません", "pick was interrupted; no site was chosen"},
    {IDS_PICK_NOT_IN_TIME, "時間内に観測地が送られませんでした", "no site was sent in time"},
    {IDS_PICK_UNREACHABLE, "エクスプローラーに接続できませんでした", "the explorer could not be reached"},
};

} // namespace

// Walks the table once per process, however often and from however many threads it is called;
// later calls return at once. Calling it directly is optional, because Msg does so itself. If a
// registration throws, the flag stays unset and the next call starts again from the first row, so
// rows already handed over are then registered a second time.
void RegisterCliStrings()
{
    // Shared by all calls. Neither this flag nor the table needs code to run at startup, so both
    // are ready even if a static object in another source file asks for a text before main()
    // begins.
    static std::once_flag once;
    // Threads that arrive during the first pass wait here until it has finished, so none goes on
    // to look up a text in a half-filled table. The lambda must not call Msg, even for an error of
    // its own: that would enter call_once again on the same flag while it is still running.
    std::call_once(once, [] {
        for (const Text& t : kTexts) {
            // The strings passed on are literals that last as long as the program, so there is
            // nothing to free. A row built from temporary strings would break that.
            platform::RegisterString(kModuleStrings, t.id, t.japanese);
            // Uses the same module and id as the line above, so callers name a message once and
            // never deal with the language. A text registered in only one of the two calls would
            // be missing from the other language.
            platform::RegisterTranslationString(platform::kLanguageEnglish, kModuleStrings, t.id, t.english);
        }
    });
}

// The first argument fills %1, the second %2 and so on, so callers must keep the order of the
// row's places. The views need to last only for this call, which is why callers may pass
// temporaries such as std::to_string(...) inside the braces. The result is a string of its own and
// may be kept, or passed as an argument to another Msg, as is done to put a translated reason
// after a path.
std::string Msg(unsigned id, std::initializer_list<std::string_view> arguments)
{
    // Has to come before the lookup, or the first message of a run would be searched for before
    // the table was there. After the first time it costs little more than a check of the flag.
    RegisterCliStrings();
    return platform::LoadFormat(id, kModuleStrings, arguments);
}

} // namespace cli
