/*
 * Fills the program's string table with the wording of the import and export wizard, first in
 * Japanese, then in English. Both lists go to kProgramStrings and are keyed by the same ids: the
 * first supplies the program's own text, the second the form served while the language is set to
 * English. Placeholders are stored unfilled, as part of the text. The translation test runs this
 * function together with the other tables' and compares the two forms of each id, so an entry
 * added to one list, or given another placeholder there, needs the same change in the other.
 */
#include "explorer/resources/StringTableWizard.h"

#include "explorer/resources/ResourceWizard.h"
#include "platform/Strings.h"

// The two calls belong together: with the first alone, HasTranslation would answer false for these
// ids and EveryProgramTextHasAnEnglishForm would fail and list their numbers. Rewording a button
// takes more than its own entry, because the page texts quote the captions: steps 1 and 2 of
// either wizard name Next, step 3 names Start, and the done and failed texts name Finish. A new
// caption for IDS_WIZ_NEXT therefore has to be repeated in four texts per language:
// IDS_WIZ_EXPORT_STEP1, IDS_WIZ_EXPORT_STEP2, IDS_WIZ_IMPORT_STEP1 and IDS_WIZ_IMPORT_STEP2.
void RegisterWizardStrings()
{
    // The titles carry a printf-style %d for the step number, the others numbered marks:
    // IDS_WIZ_IMPORT_COUNTS expects sites as %1 and folders as %2, IDS_WIZ_FOLDER_NAME_TOO_LONG
    // its limit as %1. That limit is worded in bytes, not characters: 10 bytes leave room for only
    // five double-byte characters. The IDC_ ids share this list; IDC_WIZ_FOLDER_LABEL,
    // IDC_WIZ_REPLACE_UNKNOWN and IDC_WIZ_BROWSE hold captions with an access key, the other IDC_
    // entries hold explanations. Neighbouring literals are joined with nothing between them, so a
    // line break on screen needs its own \n.
    platform::RegisterStrings(
        platform::kProgramStrings,
        {
            {IDS_WIZ_TITLE_IMPORT, "観測地情報ファイルのインポート・ウィザード ステップ %d"},
            {IDS_WIZ_TITLE_EXPORT, "観測地情報ファイルのエクスポート・ウィザード ステップ %d"},
            {IDS_WIZ_EXPORT_STEP1,
             "　このウィザードは、Marivane で作成・編集された観測地情報ファイルを他のアプリケーションで利用できるその"
             "アプリケーション独自の形式の観測地情報ファイルに変換して登録します。\n　エクスポートする元のファイルには"
             "変更が加えられることはありません。\n\n　まず、エクスポートする観測地情報の種別を以下の選択肢の中から選択"
             "してください。\n\n　フォルダを認識されないアプリケーションではフォルダとその階層の情報は失われます。\n\n"
             "　準備ができたら、｢次へ｣ボタンをクリックしてください。\n"},
            {IDS_WIZ_EXPORT_STEP2, "　エクスポートするファイルの種別を以下のリストの中から選択してください。\n\n"
                                   "　準備ができたら、｢次へ｣ボタンをクリックしてください。\n"},
            {IDS_WIZ_EXPORT_STEP3, "　エクスポートするファイルを指定してください。指定したファイルが存在しない場合は"
                                   "新規作成されます。\n\n　準備ができたら、｢開始｣ボタンをクリックしてください。\n"},
            {IDS_WIZ_EXPORT_STEP4, "　観測地情報ファイルのエクスポート作業を行なっています。\n\n　しばらくお待ちください。"},
            {IDS_WIZ_EXPORT_DONE, "　観測地情報ファイルのエクスポート作業が終了しました。\n\n"
                                  "　｢完了｣ボタンをクリックしてこのウィザードを終了してください。"},
            {IDS_WIZ_EXPORT_FAILED,
             "　観測地情報ファイルのエクスポート作業中にエラーが発生したか\nユーザにより中断されました。\n\n"
             "　｢完了｣ボタンをクリックしてこのウィザードを終了するか、ファイル\nの形式が正しいことを確認したうえで、"
             "再度エクスポートを行なって\nください。"},
            {IDS_WIZ_IMPORT_STEP1,
             "　このウィザードは、他のアプリケーションで作成されたそのアプリケーション独自の形式の観測地情報ファイルを、"
             "Marivane で認識できる形式に変換して、現在開かれている観測地情報ファイルに登録します。\n　指定された"
             "インポート元のファイルには変更が加えられることはありません。\n\n　まず、インポートされた観測地情報の"
             "登録先を以下の選択肢の中から選択してください。　｢現在選択されている観測地｣を選択した場合は、フォルダの"
             "場合はそのフォルダ内に、観測地の場合はその次の項目として登録されます。\n\n"
             "　準備ができたら、｢次へ｣ボタンをクリックしてください。\n"},
            {IDS_WIZ_IMPORT_STEP2, "　インポートするファイルの種別を以下のリストの中から選択してください。\n\n"
                                   "　準備ができたら、｢次へ｣ボタンをクリックしてください。\n"},
            {IDS_WIZ_IMPORT_STEP3, "　インポートするファイルを指定し、インポート先に作成される観測地情報を登録する"
                                   "フォルダ名を指定してください。\n\n　準備ができたら、｢開始｣ボタンをクリックして"
                                   "ください。\n"},
            {IDS_WIZ_IMPORT_STEP4, "　観測地情報ファイルのインポート作業を行なっています。\n\n　しばらくお待ちください。"},
            {IDS_WIZ_IMPORT_DONE, "　観測地情報ファイルのインポート作業が終了しました。\n\n"
                                  "　｢完了｣ボタンをクリックしてこのウィザードを終了してください。"},
            {IDS_WIZ_IMPORT_FAILED,
             "　観測地情報ファイルのインポート作業中にエラーが発生したか\nユーザにより中断されました。\n\n"
             "　｢完了｣ボタンをクリックしてこのウィザードを終了するか、ファイル\nの形式が正しいことを確認したうえで、"
             "再度インポートを行なって\nください。"},
            {IDS_WIZ_IMPORT_CONVERTING, "観測地データを Marivane で認識できる形式に変換しています・・・。"},
            {IDS_WIZ_EXPORT_CONVERTING, "観測地データをエクスポート先のアプリケーションで認識できる形式に変換しています・・・。"},
            {IDS_WIZ_BACKUP_FIRST,
             "　他のアプリケーションで作成された既存の観測地情報ファイルに\nMarivane で作成した観測地情報を追加して"
             "エクスポ\nートする場合には、安全のため必ず実行前に元ファイルのバック\nアップをとるようにしてください。"},
            {IDS_WIZ_NO_SUCH_FILE, "指定されたファイルは存在しません。"},
            {IDS_WIZ_START, "開始"},
            {IDS_WIZ_ABORT, "中断"},
            {IDS_WIZ_FILE_LABEL, "ファイル名(&F):"},
            {IDS_WIZ_FOLDER_NAME_TOO_LONG, "フォルダ名は %1 バイト以内で入力してください。"},
            {IDS_WIZ_FOLDER_NAME_NOT_SJIS, "フォルダ名に使用できない文字が含まれています。"},
            {IDS_WIZ_RUN_REFUSED, "ファイル変換を開始できません。"},
            {IDS_WIZ_IMPORT_COUNTS, "観測地 %1 件、フォルダ %2 件を取り込みました。"},
            {IDS_WIZ_IMPORT_NOTES, "変換の報告 (取り込まなかった行とその理由など):"},
            {IDS_WIZ_BACK, "< 戻る(&B)"},
            {IDS_WIZ_NEXT, "次へ(&N) >"},
            {IDS_WIZ_FINISH, "完了"},
            {IDS_WIZ_CANCEL, "キャンセル"},

            {IDC_WIZ_FORMAT_LIST, "　ファイル変換が可能なファイル（アプリケーション）種別の\n一覧です。\n"
                                  "　このリストの中から変換したいファイルの種別をクリック\nして選択してください。"},
            {IDC_WIZ_BASE_STANDARD, "　観測地ファイルのルートフォルダをファイル変換処理の\n基点とします。"},
            {IDC_WIZ_BASE_FAVORITE, "　よく行く観測地ファイルのルートフォルダをファイル\n変換処理の基点とします。"},
            {IDC_WIZ_FILE_NAME, "　ファイル変換処理の対象となるファイル名を\n指定してください。"},
            {IDC_WIZ_BASE_SELECTED, "　現在選択されている観測地あるいはフォルダをファイル\n変換処理の基点とします。"},
            {IDC_WIZ_FOLDER_NAME, "　エクスポートされたデータを格納するフォルダ名を\n指定してください。"},
            {IDC_WIZ_FOLDER_LABEL, "フォルダ名(&N):"},
            {IDC_WIZ_REPLACE_UNKNOWN, "Shift-JIS で表せない文字を「?」に置き換える(&P)"},
            {IDC_WIZ_BROWSE, "参照(&R)..."},
            {IDS_WIZ_TIP_BACK, "ウィザードをひとつ前のステップに戻します。"},
            {IDS_WIZ_TIP_NEXT, "ウィザードを次のステップに進めます。"},
            {IDS_WIZ_TIP_FINISH, "ウィザードを完了して、設定したデータをアプリケーションに反映させます。"},
            {IDS_WIZ_TIP_START, "ファイル変換処理を開始します。"},
            {IDS_WIZ_BASE_STANDARD_TEXT, "観測地ファイル"},
            {IDS_WIZ_BASE_FAVORITE_TEXT, "よく行く観測地ファイル"},
            {IDS_WIZ_BASE_SELECTED_TEXT, "現在選択されている観測地"},
        });
    // The test compares placeholders in sequence, so IDS_WIZ_IMPORT_COUNTS has to mention %1
    // before %2: a sentence that put folders first would give %2, %1 against the Japanese %1, %2
    // and fail. A bare percent sign can count as well, since the test's pattern finds "% d" in
    // "50% done". An English form must not be empty, nor hold Japanese characters where it differs
    // from the Japanese. Line breaks are not compared, and the English leaves out those inside a
    // sentence. Access keys are the same letters in both languages, such as R in B&rowse.
    platform::RegisterTranslation(
        platform::kLanguageEnglish, platform::kProgramStrings,
        {
            {IDS_WIZ_TITLE_IMPORT, "Site File Import Wizard - Step %d"},
            {IDS_WIZ_TITLE_EXPORT, "Site File Export Wizard - Step %d"},
            {IDS_WIZ_EXPORT_STEP1,
             "This wizard converts sites made or edited with Marivane into another program's own site file format.\n"
             "The source file is not changed.\n\nFirst choose which sites to export.\n\n"
             "Programs that know no folders lose the folders and their nesting.\n\nWhen you are ready, click Next.\n"},
            {IDS_WIZ_EXPORT_STEP2, "Choose the kind of file to export from the list below.\n\nWhen you are ready, click "
                                   "Next.\n"},
            {IDS_WIZ_EXPORT_STEP3, "Name the file to export to. A file that does not exist is created.\n\nWhen you are "
                                   "ready, click Start.\n"},
            {IDS_WIZ_EXPORT_STEP4, "Exporting the site file.\n\nPlease wait."},
            {IDS_WIZ_EXPORT_DONE, "The export has finished.\n\nClick Finish to close this wizard."},
            {IDS_WIZ_EXPORT_FAILED, "The export failed or was cancelled.\n\nClick Finish to close this wizard, or check "
                                    "the file's format and export again."},
            {IDS_WIZ_IMPORT_STEP1,
             "This wizard converts another program's site file into Marivane's form and adds the sites to the open "
             "site file.\nThe source file is not changed.\n\nFirst choose where the imported sites go. With \"the "
             "selected entry\", a folder receives them inside, a site gets them after it.\n\nWhen you are ready, click "
             "Next.\n"},
            {IDS_WIZ_IMPORT_STEP2, "Choose the kind of file to import from the list below.\n\nWhen you are ready, click "
                                   "Next.\n"},
            {IDS_WIZ_IMPORT_STEP3, "Name the file to import and the folder that receives its sites.\n\nWhen you are "
                                   "ready, click Start.\n"},
            {IDS_WIZ_IMPORT_STEP4, "Importing the site file.\n\nPlease wait."},
            {IDS_WIZ_IMPORT_DONE, "The import has finished.\n\nClick Finish to close this wizard."},
            {IDS_WIZ_IMPORT_FAILED, "The import failed or was cancelled.\n\nClick Finish to close this wizard, or check "
                                    "the file's format and import again."},
            {IDS_WIZ_IMPORT_CONVERTING, "Converting the sites into Marivane's form..."},
            {IDS_WIZ_EXPORT_CONVERTING, "Converting the sites into the target program's form..."},
            {IDS_WIZ_BACKUP_FIRST, "Before adding Marivane's sites to an existing site file of another program, back "
                                   "that file up."},
            {IDS_WIZ_NO_SUCH_FILE, "The file does not exist."},
            {IDS_WIZ_START, "Start"},
            {IDS_WIZ_ABORT, "Stop"},
            {IDS_WIZ_FILE_LABEL, "&File name:"},
            {IDS_WIZ_FOLDER_NAME_TOO_LONG, "The folder name may be at most %1 bytes."},
            {IDS_WIZ_FOLDER_NAME_NOT_SJIS, "The folder name holds characters that cannot be used."},
            {IDS_WIZ_RUN_REFUSED, "The conversion cannot start."},
            {IDS_WIZ_IMPORT_COUNTS, "%1 sites and %2 folders were imported."},
            {IDS_WIZ_IMPORT_NOTES, "The converter reported (rows left out and why, among others):"},
            {IDS_WIZ_BACK, "< &Back"},
            {IDS_WIZ_NEXT, "&Next >"},
            {IDS_WIZ_FINISH, "Finish"},
            {IDS_WIZ_CANCEL, "Cancel"},
            {IDC_WIZ_FORMAT_LIST, "The kinds of file (programs) that can be converted.\nClick the kind to convert."},
            {IDC_WIZ_BASE_STANDARD, "Start from the root folder of the site file."},
            {IDC_WIZ_BASE_FAVORITE, "Start from the root folder of the favourites file."},
            {IDC_WIZ_FILE_NAME, "Name the file to convert."},
            {IDC_WIZ_BASE_SELECTED, "Start from the selected site or folder."},
            {IDC_WIZ_FOLDER_NAME, "Name the folder that receives the imported sites."},
            {IDC_WIZ_FOLDER_LABEL, "Folder &name:"},
            {IDC_WIZ_REPLACE_UNKNOWN, "Re&place characters Shift-JIS cannot hold with \"?\""},
            {IDC_WIZ_BROWSE, "B&rowse..."},
            {IDS_WIZ_TIP_BACK, "Go back one step."},
            {IDS_WIZ_TIP_NEXT, "Go on to the next step."},
            {IDS_WIZ_TIP_FINISH, "Finish the wizard."},
            {IDS_WIZ_TIP_START, "Start the conversion."},
            {IDS_WIZ_BASE_STANDARD_TEXT, "Standard site file"},
            {IDS_WIZ_BASE_FAVORITE_TEXT, "Favourite sites file"},
            {IDS_WIZ_BASE_SELECTED_TEXT, "The selected site"},
        });
}
