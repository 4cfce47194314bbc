/*
 * Fills the program's string table with its Japanese texts and their English translations, then
 * gives the site file library the identity it works under. InstallProgramIdentity() is the entry
 * point: it registers the texts first, because it reads two of them back as root names. It then
 * converts those names from UTF-8 to CP932, adds the message ids and the size limits, and hands
 * the finished record to CLocationFile. RegisterProgramStrings() also brings in the English names
 * of the daylight-saving rules. The parts share no variables here; they meet only through the ids
 * in the platform's string table.
 */
#include "explorer/resources/StringTable.h"

#include "explorer/resources/Resource.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

// Declared here because RegisterProgramStrings() calls it before its definition below, and
// StringTable.h does not offer it to other code.
void RegisterRuleNameTranslations();

// Registers the Japanese list as the base, then the English list under the same ids, then the rule
// names. A new text needs an entry in both lists. A text with % fields must keep their number,
// order and types in both languages, because one id stands for both forms and the caller's
// arguments do not change with the language.
void RegisterProgramStrings()
{
    // The texts hold their own line breaks, some in mid-sentence, and a full-width space indents
    // paragraphs. The filters are pairs of description and pattern divided by a bar and ended by
    // two. In the Microsoft runtime's notation %#m drops the leading zero, so March gives 3月.
    // Widths differ by use: for 東経, 5, 4 and 9, IDS_MAP_SITE_LONGITUDE pads the degrees with zeros
    // (005°04’09”), while IDS_FORMAT_LONGITUDE pads them with blanks (two blanks, then 5°04’09”).
    platform::RegisterStrings(
        platform::kProgramStrings,
        {
            {IDS_OBSFILE_FILTER, "観測地情報ファイル (*.obs) |*.obs||"},
            {IDS_OBSFILE_READONLY,
             "　指定されたファイルは、描き込み禁止属性が設定されています。\n\n"
             "　このファイルには、上書き保存できませんのでご注意ください。\n"
             "　なお、観測地情報を編集・更新した場合は、新規保存してください。Ｄ"},
            {IDS_OBSFILE_LOCKED,
             "　指定されたファイルは、他のアプリケーションにより、書き込み\n排他モードでアクセスされています。\n\n"
             "　このファイルには、上書き保存できませんのでご注意ください。\n"
             "　なお、観測地情報を編集・更新した場合は、新規保存してください。"},
            {IDS_OBSFILE_NOT_OBS,
             "　指定されたファイルは、観測地情報ファイルではありません。\n\n"
             "　ファイルが壊れているか、あるいは Marivane で作成されたファイルではありません。"},
            {IDS_OBSFILE_OPEN_FAILED, "　何らかの理由によりファイルのオープンに失敗しました。"},
            {IDS_OBSFILE_SAVE_FAILED, "　何らかの理由によりファイルの保存に失敗しました。"},
            {IDS_OBSFILE_SAVE_CONFIRM, "　観測地情報ファイルは更新されています。ファイルを保存しますか？"},
            {IDS_ROOT_STANDARD, "観測地"},
            {IDS_ROOT_FAVORITE, "よく行く観測地"},
            {IDS_DST_GAP, "　指定された日時は、サマータイム適用開始時刻と適用後の\n時刻の狭間に位置しています。"
                          "このような時間帯は存在しない\nため、Marivane は指定された時刻にサマータイム\n"
                          "分のバイアスを加算します。"},
            {IDS_DST_OVERLAP,
             "　指定された日時は、サマータイム適用終了時刻と適用終了後の\n時刻の狭間に位置しています。"
             "この時間帯は、２度おこり、２つの\n意味を持つため、あいまいさが生まれます。\n\n"
             "　指定した時刻はサマータイム適用中のものですか？\n\n"
             "　｢はい｣を選択するとサマータイム適用中の一度目の時刻に、\n"
             "　｢いいえ｣を選択するとサマータイム適用後の２度目の時刻と\n解釈します。"},
            {IDS_FORMAT_DATE, "%A, %Y年%#m月%#d日"},
            {IDS_FORMAT_TIME, "%H:%M:%S"},
            {IDS_FORMAT_DATETIME, "%Y年%#m月%#d日%H:%M:%S"},
            {IDS_OBS_FOLDER_CAPTION, "観測地情報を保存するフォルダを選択してください。"},
            {IDS_DST_FILE_NOT_FOUND,
             "　サマータイム情報ファイルが指定されたフォルダに見つかり\nませんでした。\n\n"
             "　Marivane はサマータイム情報ファイルがないと\n正常に動作することができません。\n\n"
             "　｢OK｣ボタンをクリックすると、ファイル選択ダイアログを開き\nますので、"
             "サマータイム情報ファイルを指定してください。\n"
             "　ファイル自体が存在しない場合は、再インストールすることを\nお勧めします。\n"
             "　再インストールするには、ファイル選択ダイアログで｢キャン\nセル｣ボタンをクリックしてください。"},
            {IDS_DST_FILE_FILTER, "サマータイム適用情報ファイル (*.dst) |*.dst||"},
            {IDS_EVENT_SOURCE_FAILED,
             "　イベントソースコンポーネントがロードできませんでした。\n\n"
             "　アプリケーションのインストールに失敗した可能性があり\nます。再インストールを行なうか、"
             "コンポーネントを正しく\nレジストリに登録してください。"},
            {IDS_FATAL_FILE_ERROR,
             "　重大なファイルエラーによりアプリケーションの実行を\n正常に続けることができなくなりました。\n\n"
             "　Marivane は 実行を停止して終了します。\n"
             "　直前に通知された、エラーメッセージをヒントにして、\nその原因を解決してください。"},
            {IDS_FATAL_MEMORY_ERROR,
             "　重大なメモリエラーによりアプリケーションの実行を\n正常に続けることができなくなりました。\n\n"
             "　Marivane は 実行を停止して終了します。\n"
             "　直前に通知された、エラーメッセージをヒントにして、\nその原因を解決してください。"},
            {IDS_CLIPBOARD_AT_EXIT,
             "　クリップボードにデータが残っています。\n\n"
             "　他のアプリケーションによりクリップボードが更新\nされるまで、Marivane および対応アプ\n"
             "リケーションはこのデータを利用することができます。\n\n"
             "　しかし、メモリとディスクはその間、占拠されつづけ\nます。\n\n"
             "　クリップボードのデータを削除しますか？"},
            {IDS_APPLICATION_NAME, "Marivane"},
            {IDS_NEW_FOLDER_NAME, "新規フォルダ"},
            {IDS_NEW_SITE_NAME, "新規観測地データ"},
            {IDS_HYPERLINK_FAILED,
             "　ハイパーリンク先にジャンプすることができませんでした。\n\n"
             "　もう一度、ハイパーリンク先のアドレスが間違っていないか、\n"
             "あるいは指定したファイルが存在するか確認してください。"},
            {IDS_EAST, "東経"},
            {IDS_WEST, "西経"},
            {IDS_NORTH, "北緯"},
            {IDS_SOUTH, "南緯"},
            {IDS_LABEL_LONGITUDE, "経度"},
            {IDS_LABEL_LATITUDE, "緯度"},
            {IDS_LABEL_ELEVATION, "標高(m)"},
            {IDS_LABEL_TIME_DIFFERENCE, "世界標準時との時差"},
            {IDS_LABEL_DST, "サマータイム種別"},
            {IDS_SEARCH_NOT_FOUND, "指定された条件に該当する観測地情報は検出できませんでした。"},
            {IDS_MAP_SITE_UNKNOWN, "経度            ---°--’--” \n緯度            ---°--’--” \n標高                 ------ｍ "},
            {IDS_MAP_SITE_LONGITUDE, "経度     %s %03u°%02u’%02u” \n"},
            {IDS_MAP_SITE_LATITUDE, "緯度     %s %03u°%02u’%02u” \n"},
            {IDS_MAP_SITE_ELEVATION, "標高                %s%06dｍ "},
            {IDS_FORMAT_TIME_DIFFERENCE, "%s%02d：%02d"},
            {IDS_FORMAT_LONGITUDE, "%s%3d°%02d’%02d”"},
            {IDS_FORMAT_LATITUDE, "%s%2d°%02d’%02d”"},
            {IDS_UNIT_ARCMINUTE, "’"},
            {IDS_UNIT_ARCSECOND, "”"},
        });
    // Same ids as the Japanese list, with the same % fields in the number formats. The date
    // formats are free to differ: IDS_FORMAT_DATETIME here gives 2024-03-05 with leading zeros,
    // where the Japanese form gives 2024年3月5日. The blanks in the map texts line up the columns:
    // "Latitude" is one letter shorter than "Longitude" and so has one blank more before its first
    // field. IDS_DST_OVERLAP explains its Yes and No in words, so the code that asks must take Yes
    // as the first pass of the hour.
    platform::RegisterTranslation(
        platform::kLanguageEnglish, platform::kProgramStrings,
        {
            {IDS_OBSFILE_FILTER, "Site files (*.obs) |*.obs||"},
            {IDS_OBSFILE_READONLY, "The file is read-only.\n\nChanges cannot be saved over it. "
                                   "If you edit its sites, save them to a new file."},
            {IDS_OBSFILE_LOCKED, "Another program has the file open for writing.\n\nChanges cannot be saved over it. "
                                 "If you edit its sites, save them to a new file."},
            {IDS_OBSFILE_NOT_OBS, "The file is not a site file.\n\n"
                                  "It is damaged, or it was not made by Marivane."},
            {IDS_OBSFILE_OPEN_FAILED, "The file could not be opened."},
            {IDS_OBSFILE_SAVE_FAILED, "The file could not be saved."},
            {IDS_OBSFILE_SAVE_CONFIRM, "The site file has changed. Save it?"},
            {IDS_ROOT_STANDARD, "Sites"},
            {IDS_ROOT_FAVORITE, "Favourite sites"},
            {IDS_DST_GAP, "The date and time given falls in the hour skipped when daylight saving time starts. "
                          "Such a time does not exist, so Marivane adds the daylight-saving offset to it."},
            {IDS_DST_OVERLAP, "The date and time given falls in the hour repeated when daylight saving time ends, "
                              "so it happens twice.\n\nIs the time given in daylight saving time?\n\n"
                              "Yes: the first time, during daylight saving time.\n"
                              "No: the second time, after daylight saving time ended."},
            {IDS_FORMAT_DATE, "%A, %#d %B %Y"},
            {IDS_FORMAT_TIME, "%H:%M:%S"},
            {IDS_FORMAT_DATETIME, "%Y-%m-%d %H:%M:%S"},
            {IDS_OBS_FOLDER_CAPTION, "Choose the folder to keep site files in."},
            {IDS_DST_FILE_NOT_FOUND,
             "The daylight-saving rules file was not found in its folder.\n\n"
             "Marivane cannot work without it.\n\n"
             "Click OK to choose the rules file in a file dialog.\n"
             "If the file does not exist any more, reinstall Marivane: click Cancel in the file dialog."},
            {IDS_DST_FILE_FILTER, "Daylight-saving rules files (*.dst) |*.dst||"},
            {IDS_EVENT_SOURCE_FAILED,
             "The event source could not be started.\n\n"
             "The installation may be incomplete. Reinstall Marivane, or check that the desktop bus is running."},
            {IDS_FATAL_FILE_ERROR,
             "A serious file error keeps the program from going on.\n\n"
             "Marivane stops now. The message shown before this one tells what went wrong."},
            {IDS_FATAL_MEMORY_ERROR,
             "A serious memory error keeps the program from going on.\n\n"
             "Marivane stops now. The message shown before this one tells what went wrong."},
            {IDS_CLIPBOARD_AT_EXIT,
             "Sites are still on the clipboard.\n\n"
             "Marivane and programs that work with it can use them until another program replaces the "
             "clipboard, but they hold memory and disk space until then.\n\n"
             "Remove the sites from the clipboard?"},
            {IDS_APPLICATION_NAME, "Marivane"},
            {IDS_NEW_FOLDER_NAME, "New folder"},
            {IDS_NEW_SITE_NAME, "New site"},
            {IDS_HYPERLINK_FAILED, "The link could not be opened.\n\n"
                                   "Check that its address is right or that the file it names exists."},
            {IDS_EAST, "E"},
            {IDS_WEST, "W"},
            {IDS_NORTH, "N"},
            {IDS_SOUTH, "S"},
            {IDS_LABEL_LONGITUDE, "Longitude"},
            {IDS_LABEL_LATITUDE, "Latitude"},
            {IDS_LABEL_ELEVATION, "Elevation (m)"},
            {IDS_LABEL_TIME_DIFFERENCE, "Offset from UTC"},
            {IDS_LABEL_DST, "Daylight saving"},
            {IDS_SEARCH_NOT_FOUND, "No site matches the conditions given."},
            {IDS_MAP_SITE_UNKNOWN, "Longitude    ---°--'--\" \nLatitude     ---°--'--\" \nElevation       ------ m "},
            {IDS_MAP_SITE_LONGITUDE, "Longitude %s %03u°%02u'%02u\" \n"},
            {IDS_MAP_SITE_LATITUDE, "Latitude  %s %03u°%02u'%02u\" \n"},
            {IDS_MAP_SITE_ELEVATION, "Elevation       %s%06d m "},
            {IDS_FORMAT_TIME_DIFFERENCE, "%s%02d:%02d"},
            {IDS_FORMAT_LONGITUDE, "%s%3d°%02d'%02d\""},
            {IDS_FORMAT_LATITUDE, "%s%2d°%02d'%02d\""},
            {IDS_UNIT_ARCMINUTE, "'"},
            {IDS_UNIT_ARCSECOND, "\""},
        });
    // Names the same language and table as the call above, so it relies on the second list joining
    // the first instead of replacing it.
    RegisterRuleNameTranslations();
}

// English names of the published rule codes of the shipped rules file (codes
// never change meaning once published).
void RegisterRuleNameTranslations()
{
    // The id of a name is IDS_DST_RULE_BASE plus the rule code, so code 24 finds "North American
    // Eastern (New York, Toronto)". Codes 0 to 2 are general choices and 3 to 31 are regions,
    // running roughly from east to west. A new rule takes the next free code at the end even if
    // that breaks the order, since inserting one would shift the names of the codes after it. The
    // ids after the base must stay free for these names.
    platform::RegisterTranslation(
        platform::kLanguageEnglish, platform::kProgramStrings,
        {
            {IDS_DST_RULE_BASE + 0, "No daylight saving"},
            {IDS_DST_RULE_BASE + 1, "As the computer is set"},
            {IDS_DST_RULE_BASE + 2, "Always daylight saving (+60 min)"},
            {IDS_DST_RULE_BASE + 3, "New Zealand, Chatham Islands"},
            {IDS_DST_RULE_BASE + 4, "New Zealand"},
            {IDS_DST_RULE_BASE + 5, "Australia, Norfolk Island"},
            {IDS_DST_RULE_BASE + 6, "Australia, Lord Howe Island"},
            {IDS_DST_RULE_BASE + 7, "Eastern Australia (Sydney, Melbourne, Hobart)"},
            {IDS_DST_RULE_BASE + 8, "Central Australia (Adelaide)"},
            {IDS_DST_RULE_BASE + 9, "Eastern Europe (Helsinki, Athens, Kyiv)"},
            {IDS_DST_RULE_BASE + 10, "Egypt"},
            {IDS_DST_RULE_BASE + 11, "Israel"},
            {IDS_DST_RULE_BASE + 12, "Lebanon"},
            {IDS_DST_RULE_BASE + 13, "Moldova"},
            {IDS_DST_RULE_BASE + 14, "Palestine (Gaza, Hebron)"},
            {IDS_DST_RULE_BASE + 15, "Central Europe (Berlin, Paris, Rome)"},
            {IDS_DST_RULE_BASE + 16, "Antarctica, Troll Station"},
            {IDS_DST_RULE_BASE + 17, "Western Europe (London, Dublin, Lisbon)"},
            {IDS_DST_RULE_BASE + 18, "Portugal, Azores"},
            {IDS_DST_RULE_BASE + 19, "Greenland (Nuuk)"},
            {IDS_DST_RULE_BASE + 20, "Saint Pierre and Miquelon"},
            {IDS_DST_RULE_BASE + 21, "Canada, Newfoundland"},
            {IDS_DST_RULE_BASE + 22, "North American Atlantic (Halifax, Bermuda)"},
            {IDS_DST_RULE_BASE + 23, "Chile (Santiago)"},
            {IDS_DST_RULE_BASE + 24, "North American Eastern (New York, Toronto)"},
            {IDS_DST_RULE_BASE + 25, "Cuba"},
            {IDS_DST_RULE_BASE + 26, "North American Central (Chicago, Winnipeg)"},
            {IDS_DST_RULE_BASE + 27, "Chile, Easter Island"},
            {IDS_DST_RULE_BASE + 28, "North American Mountain (Denver, Edmonton)"},
            {IDS_DST_RULE_BASE + 29, "North American Pacific (Los Angeles, Vancouver)"},
            {IDS_DST_RULE_BASE + 30, "USA, Alaska"},
            {IDS_DST_RULE_BASE + 31, "USA, Aleutian Islands (Adak)"},
        });
}

// Works in a fixed order: register, load and convert the root names, fill the record, install it.
// On false the texts stay registered but the library has received no record, so the caller must
// not go on to open site files.
bool InstallProgramIdentity()
{
    // Must come before the LoadOwnString() calls below, which look up ids that this call
    // registers.
    RegisterProgramStrings();
    // The application name is plain ASCII, the same bytes in UTF-8 and CP932, so it needs no
    // conversion, unlike the root names.
    CLocationFileInfo info;
    info.m_strApplicationName = "Marivane";
    // The root names go into the record as CP932 bytes: 観測地 is 9 bytes in UTF-8 and 6 in CP932.
    // The tests run from left to right, so both conversions are done before either result is
    // checked. An empty name counts as a failure even when its conversion succeeded.
    if (!platform::Utf8ToCp932(platform::LoadOwnString(IDS_ROOT_STANDARD), info.m_strRootName) ||
        !platform::Utf8ToCp932(platform::LoadOwnString(IDS_ROOT_FAVORITE), info.m_strRootNameFavorite) ||
        info.m_strRootName.empty() || info.m_strRootNameFavorite.empty())
        return false;
    // From here on the record gets ids instead of texts, so these seven must stay registered for
    // as long as the library may report something. The compiler would not notice two of them
    // swapped.
    info.m_uiFileFilterMessageID = IDS_OBSFILE_FILTER;
    info.m_uiReadOnlyMessageID = IDS_OBSFILE_READONLY;
    info.m_uiLockedMessageID = IDS_OBSFILE_LOCKED;
    info.m_uiNotObsFileMessageID = IDS_OBSFILE_NOT_OBS;
    info.m_uiOpenFailedMessageID = IDS_OBSFILE_OPEN_FAILED;
    info.m_uiSaveFailedMessageID = IDS_OBSFILE_SAVE_FAILED;
    info.m_uiSaveConfirmMessageID = IDS_OBSFILE_SAVE_CONFIRM;
    // Both limits count bytes, not characters. A kanji takes two bytes in CP932, so 60 leaves room
    // for at most 30 kanji in a label and 20 for at most 10 in a note.
    info.m_iLabelLength = 60;
    info.m_iNoteSize = 20;
    // A static call: the record applies to the class, not to one open file. It comes last so that
    // the library never gets a half-filled record.
    CLocationFile::InitializeConstData(&info);
    // True vouches for the two root names only; the message ids are not looked up here.
    return true;
}
