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
