/*
 * Describes the converter module to its host through one constant record that points at the class
 * table, the string table and the unload test. Each row of the class table carries a pointer to an
 * instance of one creation template, so the host can make a converter without knowing its C++
 * type. A single atomic count decides whether the module may be unloaded. Message texts take a
 * separate path: the first lookup registers the built-in texts and then their English forms, and
 * later lookups go straight to the platform's string table.
 */
#include "components/converters/ConvartModule.h"

#include "components/converters/ConvartResources.h"
#include "components/converters/FileConvartCSV.h"
#include "components/converters/FileConvartJson.h"
#include "components/converters/FileConvartKStars.h"
#include "components/converters/FileConvartStellaNav95.h"
#include "components/converters/FileConvartStellarium.h"
#include "components/converters/FileConvartTarvo95.h"
#include "components/converters/FileConvartText.h"
#include "components/converters/FileConvartTheSky32V1.h"
#include "components/converters/MarivaneFileConvart.h"
#include "components/converters/ConvartModuleEnglish.h"
#include "platform/Strings.h"

#include <atomic>
#include <mutex>
#include <new>

namespace convart {
namespace {

// Shared by the three lock functions below and by nothing else here. It is atomic because objects
// may come and go on different threads, and it starts at zero, so a freshly loaded module reports
// that it can be unloaded.
std::atomic<int> g_locks{0};

// One-element category lists shared by the rows of kClasses. Each row states the length 1 beside
// the pointer, so a category added here stays unseen until those counts are raised too.
const char* const kImplemented[] = {CATID_MarivaneFileConvart};
const char* const kRequired[] = {CATID_MarivaneFileConvartNotify};

// Makes one converter and hands out the interface asked for by iid. Every row of kClasses holds an
// instance of this template, so the signature has to stay the one MarivaneClassEntry expects.
// Whatever goes wrong after the first check, the caller's pointer has already been set to null, so
// a stale value is never left behind by the early returns.
template <class T>
mvcom::HRESULT Create(mvcom::IUnknown* outer, const char* iid, void** object)
{
    // Tested before anything else because the next statement writes through this pointer.
    if (!object) return mvcom::kPointer;
    *object = nullptr;
    // An outer object would mean aggregation, which these classes do not offer; the request is
    // refused before anything is allocated.
    if (outer) return mvcom::kNoAggregation;
    // The nothrow form returns null when memory runs out, so the failure goes back to the host as
    // a result code instead of an exception crossing the module boundary.
    T* p = new (std::nothrow) T;
    if (!p) return mvcom::kFail;
    // The result is kept rather than returned at once, because the creation reference must be
    // given up on success and on failure alike. With an object that starts at one reference,
    // success goes 1, 2, then 1 after the Release; an unsupported iid goes from 1 to 0, and the
    // object is gone before the error is returned.
    mvcom::HRESULT hr = p->QueryInterface(iid, object);
    p->Release(); // the object lives on through the reference QueryInterface added
    return hr;
}

// In the order of the module's object table; hosts list converters in this order.
const MarivaneClassEntry kClasses[] = {
    {"{F9997601-E7D5-11D2-89CE-444553540000}", "MarivaneFileConvart.Tarvo95.1", "MarivaneFileConvart.Tarvo95",
     IDS_DESC_TARVO95, kImplemented, 1, kRequired, 1, &Create<CFileConvartTarvo95>},
    {"{5426D9E1-E930-11D2-89CE-C7132A314748}", "MarivaneFileConvart.CSV.1", "MarivaneFileConvart.CSV", IDS_DESC_CSV,
     kImplemented, 1, kRequired, 1, &Create<CFileConvartCSV>},
    {"{5426D9E3-E930-11D2-89CE-C7132A314748}", "MarivaneFileConvart.TheSky32V1.1", "MarivaneFileConvart.TheSky32V1",
     IDS_DESC_THESKY, kImplemented, 1, kRequired, 1, &Create<CFileConvartTheSky32V1>},
    {"{5426D9E2-E930-11D2-89CE-C7132A314748}", "MarivaneFileConvart.StellaNav95.1", "MarivaneFileConvart.StellaNav95",
     IDS_DESC_STELLANAV, kImplemented, 1, kRequired, 1, &Create<CFileConvartStellaNav95>},
    {"{7062D381-40D6-11D3-9B2B-000000000000}", "MarivaneFileConvart.Text.1", "MarivaneFileConvart.Text", IDS_DESC_TEXT,
     kImplemented, 1, kRequired, 1, &Create<CFileConvartText>},
    // Our own addition, after the classes of the original table.
    {"{6B1D3E52-8F0A-4C77-9E21-5A3C7D4B9F10}", "MarivaneFileConvart.Stellarium.1", "MarivaneFileConvart.Stellarium",
     IDS_DESC_STELLARIUM, kImplemented, 1, kRequired, 1, &Create<CFileConvartStellarium>},
    {"{0C6E2A94-3B7D-4F18-A5E9-6D21C84F7B03}", "MarivaneFileConvart.Json.1", "MarivaneFileConvart.Json", IDS_DESC_JSON,
     kImplemented, 1, kRequired, 1, &Create<CFileConvartJson>},
    {"{9D47F1B8-52C6-4E0A-8B3F-17E5A9C26D84}", "MarivaneFileConvart.KStars.1", "MarivaneFileConvart.KStars",
     IDS_DESC_KSTARS, kImplemented, 1, kRequired, 1, &Create<CFileConvartKStars>},
};

// The built-in texts, found by id and not by position. Each %s is filled in order, numbers
// included, so callers pass counts as text: IDS_IMPORT_BAD_LINE takes file, line, site, field and
// value. The English table must keep the same placeholders in the same order, since one call
// serves both languages. Filter texts have the form "label |pattern||", and the bars are part of
// the format. A new id belongs in both tables.
const MarivaneStringEntry kStrings[] = {
    {IDS_PROJNAME, "Marvfcnv"},
    {IDS_DESC_TARVO95, "Observatory Infomation File Convart Class for Tarvo95"},
    {IDS_FILTER_TARVO95, "Tarvo for Windows 95 観測地情報ファイル (*.dat) |*.dat||"},
    {IDS_NAME_TARVO95, "Tarvo for Windows 95"},
    {IDS_DESC_THESKY, "Observatory Infomation File Convart Class for The Sky for Win32 Version 1.0"},
    {IDS_NAME_THESKY, "The Sky for Win32 Version 1.0"},
    {IDS_FILTER_THESKY, "The Sky for Win32 Version 1.0 観測地情報ファイル (*.loc) |*.loc||"},
    {IDS_DESC_STELLANAV, "Observatory Infomation File Convart Class for StellaNavigator for Windows 95 / Version 5"},
    {IDS_NAME_STELLANAV, "Stella Navigator for Windows 95 / Version 5"},
    {IDS_FILTER_STELLANAV, "Stella Navigator for Windows 95 / Version 5 観測地情報ファイル (*.obs) |*.obs||"},
    {IDS_DESC_CSV, "Observatory Infomation File Convart Class for CSV"},
    {IDS_NAME_CSV, "CSV 形式(テキスト)"},
    {IDS_FILTER_CSV, "CSV 形式 観測地情報ファイル (*.csv) |*.csv||"},
    {IDS_SCAN_STELLANAV,
     "Stella Navigator for Windows 95 / Version 5 観測地情報ファイル にエラーがないか調査しています・・・。"},
    {IDS_THESKY_JAPAN,
     " The Sky for Win32 Version 1.0 日本語版では ソート順などの\n仕様により（データの先頭には県名あるいは南極大陸以外の\n"
     "データ名称は許されない）｢JAPAN.loc｣というファイル名はエク\nスポート先のファイル名としては使用できません。"},
    {IDS_DESC_TEXT, "Observatory Infomation File Convart Class for Text"},
    {IDS_FILTER_TEXT, "テキスト形式 観測地情報ファイル (*.txt) |*.txt||"},
    {IDS_NAME_TEXT, "テキスト形式"},
    {IDS_SCAN_TEXT, "テキスト形式 観測地情報ファイル にエラーがないか調査しています・・・。"},
    {IDS_VALUE_DOES_NOT_FIT,
     "　観測地「%s」の値は、この形式の欄に収まりません。\n\n　エクスポートを中止しました。出力先のファイルは変更されていません。"},
    {IDS_THESKY_TOO_MANY,
     "　The Sky for Win32 Version 1.0 の観測地情報ファイルには 65535 件までしか登録できません。\n\n"
     "　エクスポートを中止しました。出力先のファイルは変更されていません。"},
    {IDS_FILE_ERROR, "%s\n\n　ファイルにアクセスできません。\n%s"},
    {IDS_NOT_REGULAR_FILE, "%s\n\n　通常のファイルではないため、変換に使えません。"},
    {IDS_FILE_TOO_LARGE, "%s\n\n　ファイルが大きすぎます（%s バイトまで）。"},
    {IDS_SAME_AS_SITE_FILE, "%s\n\n　エクスポート元の観測地ファイルそのものには書き出せません。"},
    {IDS_CANNOT_REPLACE,
     "%s\n\n　出力先のフォルダに新しいファイルを作れないため、ファイルを置き換えられません。"
     "ファイルは変更されていません。\n%s"},
    {IDS_IMPORT_BAD_LINE,
     "%s\n\n　%s 行目の観測地「%s」の%sが正しくありません：「%s」\n\n"
     "　インポートを中止しました。観測地ファイルには何も追加されていません。"},
    {IDS_IMPORT_BAD_RECORD,
     "%s\n\n　%s 件目のレコード（観測地「%s」）の%sが正しくありません：「%s」\n\n"
     "　インポートを中止しました。観測地ファイルには何も追加されていません。"},
    {IDS_IMPORT_NOTHING, "%s\n\n　観測地情報が見つかりません。この形式のファイルではないか、壊れています。"},
    {IDS_COPY_FAILED, "%s\n\n　作業用のコピーを作れません。\n%s"},
    {IDS_CSV_OTHER_COLUMNS,
     "%s\n\n　このファイルの見出し行は、書き出す列と異なるため追加できません。見出し行は次の通りです：\n%s"},
    {IDS_DESC_STELLARIUM, "Observatory Infomation File Convart Class for Stellarium"},
    {IDS_NAME_STELLARIUM, "Stellarium 観測地リスト"},
    {IDS_FILTER_STELLARIUM, "Stellarium 観測地リスト (*.txt) |*.txt||"},
    {IDS_STELLARIUM_SKIPPED, "%s\n\n　地球以外の天体の観測地 %s 件は取り込みませんでした。"},
    {IDS_STELLARIUM_NO_RULE,
     "%s\n\n　夏時間の規則が規則表にないタイムゾーンの観測地 %s 件は、標準時の時差だけで（夏時間なしで）取り込みました。"},
    {IDS_FIELD_NAME1, "名前"},
    {IDS_FIELD_NAME2, "第2名称"},
    {IDS_FIELD_LONGITUDE, "経度"},
    {IDS_FIELD_LATITUDE, "緯度"},
    {IDS_FIELD_ELEVATION, "標高"},
    {IDS_FIELD_TIME_DIFFERENCE, "時差"},
    {IDS_FIELD_DST_CODE, "夏時間コード"},
    {IDS_FIELD_NOTES, "メモ"},
    {IDS_FIELD_POSITION_LINE, "位置の行"},
    {IDS_FIELD_HEMISPHERE, "東西・南北の区別"},
    {IDS_FIELD_URL, "ハイパーリンク"},
    {IDS_FIELD_CSV_HEADER, "見出し行"},
    {IDS_FIELD_CSV_SYNTAX, "CSV の書式（引用符、列の数）"},
    {IDS_FIELD_KIND, "種類"},
    {IDS_FIELD_PATH, "フォルダのパス"},
    {IDS_FIELD_TIME_ZONE, "タイムゾーン"},
    {IDS_FIELD_COUNTRY, "国"},
    {IDS_FIELD_PROVINCE, "州・県"},
    {IDS_FIELD_DST_RULE, "夏時間の規則"},
    {IDS_DESC_JSON, "Observatory Infomation File Convart Class for JSON"},
    {IDS_NAME_JSON, "JSON 形式 (Marivane)"},
    {IDS_FILTER_JSON, "JSON 形式 観測地情報ファイル (*.json) |*.json||"},
    {IDS_JSON_REFUSED, "%s\n\n　%s\n\n　インポートを中止しました。観測地ファイルには何も追加されていません。"},
    {IDS_DESC_KSTARS, "Observatory Infomation File Convart Class for KStars"},
    {IDS_NAME_KSTARS, "KStars 都市データベース"},
    {IDS_FILTER_KSTARS, "KStars 都市データベース (*.sqlite) |*.sqlite||"},
    {IDS_KSTARS_NOT_CITY_DB, "%s\n\n　KStars の都市データベース（city 表を持つ SQLite ファイル）ではありません。\n%s"},
    {IDS_KSTARS_UNKNOWN_RULE,
     "%s\n\n　夏時間の規則コードが規則表にない都市 %s 件は、夏時間なし（コード 0）で取り込みました：\n%s"},
    {IDS_KSTARS_NO_RULE,
     "%s\n\n　夏時間コードに対応する KStars の規則がない観測地 %s 件は、規則なし（--）で書き出しました：\n%s"},
    {IDS_REPLACED_UNKNOWN, "%s\n\n　Shift-JIS で表せない文字を含む名前 %s 件の、その文字を「?」に置き換えました。"},
    {IDS_FIELD_NAME_CHARACTERS, "名前（Shift-JIS で表せない文字）"},
    {IDS_KSTARS_LEFTOVER,
     "%s\n\n　このデータベースの横に SQLite の %s が残っています（ほかのプログラムの書き込みが終わっていません）。"
     "置き換えると、SQLite が次に開くときにそれを新しいファイルに当てはめてしまいます。KStars か sqlite3 で一度開いて"
     "SQLite に片付けさせてから、やり直してください。何も書き込んでいません。"},
    {IDS_KSTARS_CANNOT_OPEN, "%s\n\n　SQLite がこのデータベースを開けませんでした（%s）。何も書き込んでいません。"},
    {IDS_KSTARS_TRIGGERS,
     "%s\n\n　このデータベースの city 表にはトリガー（%s）があり、行を足すとそれが動きます。追加できません。"
     "何も書き込んでいません。"},
    {IDS_KSTARS_NO_CITY_TABLE, "city 表がありません"},
    {IDS_OUT_OF_MEMORY, "メモリーが足りません"},
};

// The counts come from sizeof, so rows can be added to either table without touching this record;
// that is also why it stands after both arrays. The fields are filled by position, so their order
// must follow MarivaneModuleInfo. The record holds pointers into this module and is of use only
// while the module stays loaded.
const MarivaneModuleInfo kModule = {
    kMarivaneModuleAbi,
    kModuleStrings,
    MARVFCNV_VERSION,
    kClasses,
    unsigned(sizeof kClasses / sizeof kClasses[0]),
    kStrings,
    unsigned(sizeof kStrings / sizeof kStrings[0]),
    &CanUnloadNow,
};

} // namespace

// Returns a reference to static data, so the caller owns nothing and must not free it.
const MarivaneModuleInfo& ThisModule() { return kModule; }

// Every call needs exactly one matching ModuleUnlock. A missing unlock keeps the module loaded for
// good, while an extra one takes the count to -1, which also counts as not unloadable.
void ModuleLock() { g_locks.fetch_add(1); }
void ModuleUnlock() { g_locks.fetch_sub(1); }
// Gives 1 only when the count is exactly zero. For example, two locks and one unlock leave 1, and
// the answer is 0. It is a snapshot, true for the moment of the call.
int CanUnloadNow() { return g_locks.load() == 0 ? 1 : 0; }

// Registers the texts on the first call rather than at load time, so nothing depends on the order
// in which static objects of different source files are set up. Callers need no preparation step.
std::string LoadModuleString(unsigned id)
{
    static std::once_flag once;
    // Threads that arrive during the first registration wait here until it is complete, so none of
    // them looks into a half-filled table. Should the registration throw, the flag stays unset and
    // the next call runs it again.
    std::call_once(once, [] {
        // The same kModuleStrings key is used here, in the English registration and in the lookup
        // below; changing it in one place alone would separate the texts from their lookups.
        for (const auto& s : kStrings) platform::RegisterString(kModuleStrings, s.id, s.text);
        RegisterEnglishModuleStrings();
    });
    return platform::LoadString(id, kModuleStrings);
}

} // namespace convart
