#include "explorer/resources/StringTable.h"

#include "explorer/resources/Resource.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

void RegisterProgramStrings()
{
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
        });
}

bool InstallProgramIdentity()
{
    RegisterProgramStrings();
    CLocationFileInfo info;
    info.m_strApplicationName = "Marivane";
    if (!platform::Utf8ToCp932(platform::LoadString(IDS_ROOT_STANDARD), info.m_strRootName) ||
        !platform::Utf8ToCp932(platform::LoadString(IDS_ROOT_FAVORITE), info.m_strRootNameFavorite) ||
        info.m_strRootName.empty() || info.m_strRootNameFavorite.empty())
        return false;
    info.m_uiFileFilterMessageID = IDS_OBSFILE_FILTER;
    info.m_uiReadOnlyMessageID = IDS_OBSFILE_READONLY;
    info.m_uiLockedMessageID = IDS_OBSFILE_LOCKED;
    info.m_uiNotObsFileMessageID = IDS_OBSFILE_NOT_OBS;
    info.m_uiOpenFailedMessageID = IDS_OBSFILE_OPEN_FAILED;
    info.m_uiSaveFailedMessageID = IDS_OBSFILE_SAVE_FAILED;
    info.m_uiSaveConfirmMessageID = IDS_OBSFILE_SAVE_CONFIRM;
    info.m_iLabelLength = 60;
    info.m_iNoteSize = 20;
    CLocationFile::InitializeConstData(&info);
    return true;
}
