/*
 * Collects the choices for one import or export in four pages and then hands them to the converter
 * manager. The sheet holds the shared state: each of the first three pages writes its answers
 * there when Next is accepted, and later pages read them, so a page can rely on what the steps
 * before it checked. The last page starts the run from the event loop and follows it through the
 * manager's progress and runEnded signals. Until that page is marked finished, closing the sheet
 * only asks the manager to stop.
 */
#include "explorer/ui/wizard/WizardFileConvart.h"

#include "explorer/ui/DialogFocus.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceChecks.h"
#include "explorer/resources/ResourceWizard.h"
#include "explorer/resources/StringTableChecks.h"
#include "explorer/ui/checks/SiteWorld.h"
#include "explorer/ui/wizard/FileConvartManager.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// The step's explanation at the top of a page.
QLabel* StepText(QWidget* parent, unsigned id, const char* name)
{
    auto* label = new QLabel(Text(id), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return label;
}

void Tip(QWidget* widget, unsigned id, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setToolTip(Text(id));
}

} // namespace

// ---- the sheet ----

CWizardFileConvart::CWizardFileConvart(int import, CMarivaneDoc* doc, CFileConvartManager* manager, QWidget* parent)
    : QWizard(parent), m_iImport(import ? 1 : 0), m_pDoc(doc), m_pManager(manager),
      m_strTitleFormat(Text(import ? IDS_WIZ_TITLE_IMPORT : IDS_WIZ_TITLE_EXPORT))
{
    // The last page keeps neither Back nor Cancel, so Finish is the one button left there; page 4
    // relabels it as the stop button while the run lasts.
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnLastPage);
    setOption(QWizard::NoCancelButtonOnLastPage);
    setOption(QWizard::NoDefaultButton, false);
    setButtonText(QWizard::BackButton, Text(IDS_WIZ_BACK));
    setButtonText(QWizard::NextButton, Text(IDS_WIZ_NEXT));
    setButtonText(QWizard::FinishButton, Text(IDS_WIZ_FINISH));
    setButtonText(QWizard::CancelButton, Text(IDS_WIZ_CANCEL));
    // OnPageChanged swaps the label of Next on the third step and needs this text to put it back.
    m_strNextText = buttonText(QWizard::NextButton);
    button(QWizard::BackButton)->setToolTip(Text(IDS_WIZ_TIP_BACK));
    button(QWizard::NextButton)->setToolTip(Text(IDS_WIZ_TIP_NEXT));
    button(QWizard::FinishButton)->setToolTip(Text(IDS_WIZ_TIP_FINISH));
    // addPage numbers the pages 0 to 3 in this order. page(3), the test for id 2 and the step
    // number in the title depend on it, so a new or moved page means changing those too.
    addPage(new CWizardFileConvartPage1(this));
    addPage(new CWizardFileConvartPage2(this));
    addPage(new CWizardFileConvartPage3(this));
    addPage(new CWizardFileConvartPage4(this));
    connect(this, &QWizard::currentIdChanged, this, &CWizardFileConvart::OnPageChanged);
    resize(560, 420);
    // No page is current before the sheet is shown, so the title and the Next button of the first
    // step are set by hand here.
    OnPageChanged(0);
}

// Start calls this when the run begins, so the "selected" base follows the document's current item
// at that moment, not at the time step 1 was left. When no such item exists, the current folder
// stands in for it.
int CWizardFileConvart::BaseItem() const
{
    switch (m_iBase) {
    case kBaseStandard: return CMarivaneDoc::kStandardRoot;
    case kBaseFavorite: return CMarivaneDoc::kFavoriteRoot;
    default: return m_pDoc->GetItem(m_pDoc->m_iCurrentItem) ? m_pDoc->m_iCurrentItem : m_pDoc->m_iCurrentFolder;
    }
}

// True from the moment step 4 is current until its OnEnd has completed, which includes the short
// wait before Start runs. The null test covers calls made before the fourth page has been added.
bool CWizardFileConvart::IsRunning() const
{
    const auto* last = static_cast<const CWizardFileConvartPage4*>(page(3));
    return last && currentId() == 3 && !last->IsFinished();
}

void CWizardFileConvart::OnPageChanged(int id)
{
    // The id is -1 while the wizard has no current page.
    if (id < 0) return;
    // Ids count from 0 and the title from 1: id 3 gives "4" in place of %d.
    setWindowTitle(QString(m_strTitleFormat).replace(QLatin1String("%d"), QString::number(id + 1)));
    // The third step's Next starts the run.
    const bool start = id == 2;
    setButtonText(QWizard::NextButton, start ? Text(IDS_WIZ_START) : m_strNextText);
    button(QWizard::NextButton)->setToolTip(Text(start ? IDS_WIZ_TIP_START : IDS_WIZ_TIP_NEXT));
    // Each step starts in its first field (the last step has none: its button keeps the focus).
    QTimer::singleShot(0, this, [this] {
        // The page is looked up when the timer fires, so after two quick changes the focus goes to
        // the page then shown. With the sheet as context, the call is dropped if the sheet is
        // destroyed first.
        if (QWizardPage* page = currentPage()) dialogfocus::FocusFirstField(page);
    });
}

// Finish lands here. During a run it only passes on the wish to stop; the sheet stays open until
// the run has ended and the button is pressed again.
void CWizardFileConvart::accept()
{
    if (IsRunning()) {
        m_pManager->CancelFileConvart();
        return;
    }
    QWizard::accept();
}

// Escape and the window's close button arrive here through QDialog, so they need the same guard as
// Finish.
void CWizardFileConvart::reject()
{
    if (IsRunning()) {
        m_pManager->CancelFileConvart();
        return;
    }
    QWizard::reject();
}

// ---- step 1: the base ----

CWizardFileConvartPage1::CWizardFileConvartPage1(CWizardFileConvart* sheet) : QWizardPage(sheet), m_pSheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        StepText(this, sheet->m_iImport ? IDS_WIZ_IMPORT_STEP1 : IDS_WIZ_EXPORT_STEP1, "IDC_WIZ_STEP_TEXT"), 1);
    m_pGroup = new QButtonGroup(this);
    struct Choice {
        unsigned id;
        const char* name;
        unsigned text;
    } choices[] = {
        {IDC_WIZ_BASE_STANDARD, "IDC_WIZ_BASE_STANDARD", IDS_WIZ_BASE_STANDARD_TEXT},
        {IDC_WIZ_BASE_FAVORITE, "IDC_WIZ_BASE_FAVORITE", IDS_WIZ_BASE_FAVORITE_TEXT},
        {IDC_WIZ_BASE_SELECTED, "IDC_WIZ_BASE_SELECTED", IDS_WIZ_BASE_SELECTED_TEXT},
    };
    // The index becomes the button's id in the group and is later stored as m_iBase, so the order
    // of choices has to match the Base enum: 0 standard, 1 favorite, 2 selected. The visible label
    // and the tooltip come from two different string numbers.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(platform::LoadString(choices[i].text)), this);
        Tip(radio, choices[i].id, choices[i].name);
        m_pGroup->addButton(radio, i);
        layout->addWidget(radio);
    }
    m_pGroup->button(sheet->m_iBase)->setChecked(true);
}

bool CWizardFileConvartPage1::validatePage()
{
    // One radio button is checked from the constructor on and the group is exclusive, so checkedId
    // gives 0 to 2 here. For an export the message below comes up each time Next leaves this step,
    // also after going back.
    m_pSheet->m_iBase = m_pGroup->checkedId();
    // Adding to another program's file: a word of caution first.
    if (!m_pSheet->m_iImport)
        platform::MessageBox(platform::LoadString(IDS_WIZ_BACKUP_FIRST), platform::Icon::Information,
                             platform::Buttons::Ok);
    return true;
}

// ---- step 2: the converter ----

CWizardFileConvartPage2::CWizardFileConvartPage2(CWizardFileConvart* sheet) : QWizardPage(sheet), m_pSheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StepText(this, sheet->m_iImport ? IDS_WIZ_IMPORT_STEP2 : IDS_WIZ_EXPORT_STEP2,
                               "IDC_WIZ_STEP_TEXT"));
    m_pList = new QListWidget(this);
    Tip(m_pList, IDC_WIZ_FORMAT_LIST, "IDC_WIZ_FORMAT_LIST");
    // The rows keep the manager's order, which makes a row number usable as the converter index in
    // GetFilter, OffersZonesFromPosition and DoFileConvart. Sorting the list would pick the wrong
    // converter.
    m_pList->addItems(sheet->m_pManager->GetNames());
    layout->addWidget(m_pList, 1);
    // Without this signal QWizard would not ask isComplete again, and Next would stay disabled
    // after a format is selected.
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &QWizardPage::completeChanged);
}

bool CWizardFileConvartPage2::isComplete() const { return !m_pList->selectedItems().isEmpty(); }

bool CWizardFileConvartPage2::validatePage()
{
    m_pSheet->m_iConverter = m_pList->currentRow();
    return m_pSheet->m_iConverter >= 0;
}

// ---- step 3: the file and the folder name ----

CWizardFileConvartPage3::CWizardFileConvartPage3(CWizardFileConvart* sheet) : QWizardPage(sheet), m_pSheet(sheet)
{
    RegisterCheckStrings();
    auto* layout = new QGridLayout(this);
    layout->addWidget(StepText(this, sheet->m_iImport ? IDS_WIZ_IMPORT_STEP3 : IDS_WIZ_EXPORT_STEP3,
                               "IDC_WIZ_STEP_TEXT"),
                      0, 0, 1, 3);
    layout->setRowStretch(0, 1);
    auto* fileLabel = new QLabel(Text(IDS_WIZ_FILE_LABEL), this);
    m_pFile = new QLineEdit(this);
    m_pFile->setMaxLength(260);
    Tip(m_pFile, IDC_WIZ_FILE_NAME, "IDC_WIZ_FILE_NAME");
    fileLabel->setBuddy(m_pFile);
    auto* browse = new QPushButton(Text(IDC_WIZ_BROWSE), this);
    Tip(browse, IDC_WIZ_BROWSE, "IDC_WIZ_BROWSE");
    layout->addWidget(fileLabel, 1, 0);
    layout->addWidget(m_pFile, 1, 1);
    layout->addWidget(browse, 1, 2);
    auto* folderLabel = new QLabel(Text(IDC_WIZ_FOLDER_LABEL), this);
    folderLabel->setObjectName(QStringLiteral("IDC_WIZ_FOLDER_LABEL"));
    m_pFolder = new QLineEdit(this);
    // This limit counts characters, while validatePage measures Shift-JIS bytes: 59 kanji fit the
    // field but take 118 bytes. The check there is needed as well.
    m_pFolder->setMaxLength(59);
    Tip(m_pFolder, IDC_WIZ_FOLDER_NAME, "IDC_WIZ_FOLDER_NAME");
    folderLabel->setBuddy(m_pFolder);
    layout->addWidget(folderLabel, 2, 0);
    layout->addWidget(m_pFolder, 2, 1);
    // Names of other programs' lists may hold characters a site file cannot.
    m_pReplaceUnknown = new QCheckBox(Text(IDC_WIZ_REPLACE_UNKNOWN), this);
    m_pReplaceUnknown->setObjectName(QStringLiteral("IDC_WIZ_REPLACE_UNKNOWN"));
    layout->addWidget(m_pReplaceUnknown, 3, 1, 1, 2);
    // Formats without rules can take the zone of each site's position.
    m_pZones = new QCheckBox(Text(IDC_WIZ_ZONES_FROM_POSITION), this);
    m_pZones->setObjectName(QStringLiteral("IDC_WIZ_ZONES_FROM_POSITION"));
    layout->addWidget(m_pZones, 4, 1, 1, 2);
    // The controls of an import exist for an export too and are merely hidden, so the other
    // methods can use their pointers in both directions.
    m_pZones->setVisible(sheet->m_iImport);
    // Only an import makes a folder.
    folderLabel->setVisible(sheet->m_iImport);
    m_pFolder->setVisible(sheet->m_iImport);
    m_pReplaceUnknown->setVisible(sheet->m_iImport);
    connect(m_pFile, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_pFolder, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(browse, &QPushButton::clicked, this, &CWizardFileConvartPage3::Browse);
}

// Runs each time step 3 is entered with Next, so the zone option follows a format changed after
// going back. The folder name does not: m_bFolderNamed keeps the first proposal, or what the user
// typed over it.
void CWizardFileConvartPage3::initializePage()
{
    // The first visit names the folder after the format chosen.
    if (!m_bFolderNamed && m_pSheet->m_iImport) {
        m_bFolderNamed = true;
        m_pFolder->setText(m_pSheet->m_pManager->GetNames().value(m_pSheet->m_iConverter));
    }
    const bool offered = m_pSheet->m_pManager->OffersZonesFromPosition(m_pSheet->m_iConverter);
    // The zones are opened only for a format that can use them. If that fails, the box is disabled
    // and its tooltip says so; for a format without the option the usual tip stays.
    const bool zonesKnown = offered && CSiteWorld::Shared().OpenZones();
    m_pZones->setEnabled(zonesKnown);
    // Clears a tick left from another format, so it does not linger on a disabled box.
    if (!zonesKnown) m_pZones->setChecked(false);
    m_pZones->setToolTip(Text(offered && !zonesKnown ? IDS_WIZ_ZONES_UNAVAILABLE : IDS_WIZ_ZONES_TIP));
}

// Decides only whether Next is enabled, at each change of the text; whether the file exists waits
// for validatePage. The folder name counts for imports alone.
bool CWizardFileConvartPage3::isComplete() const
{
    return !m_pFile->text().trimmed().isEmpty() && (!m_pSheet->m_iImport || !m_pFolder->text().isEmpty());
}

void CWizardFileConvartPage3::Browse()
{
    platform::FileDialogRequest request;
    request.proposedPath = m_pFile->text().toStdString();
    request.filter = m_pSheet->m_pManager->GetFilter(m_pSheet->m_iConverter);
    request.pathMustExist = true;
    std::string chosen;
    // The sheet is hidden while the file dialog is up and shown again after either answer. A
    // cancelled dialog leaves the path field as it was.
    m_pSheet->hide();
    const bool ok = m_pSheet->m_iImport ? platform::CurrentPrompt().OpenPath(request, chosen)
                                        : platform::CurrentPrompt().SavePath(request, chosen);
    m_pSheet->show();
    if (ok) m_pFile->setText(QString::fromStdString(chosen));
}

// Each refusal shows its message, puts the focus on the field at fault and returns false, which
// keeps the wizard on step 3. The sheet and the manager are written only after the checks have
// passed.
bool CWizardFileConvartPage3::validatePage()
{
    const QString path = m_pFile->text().trimmed();
    // Only an import needs an existing file; an export may create its target.
    if (m_pSheet->m_iImport && !QFileInfo::exists(path)) {
        platform::MessageBox(platform::LoadString(IDS_WIZ_NO_SUCH_FILE), platform::Icon::Exclamation,
                             platform::Buttons::Ok);
        m_pFile->setFocus();
        return false;
    }
    if (m_pSheet->m_iImport) {
        std::string sjis;
        const int limit = CLocationFile::GetLabelLength();
        // A name that has no Shift-JIS form and one with an embedded null character get the same
        // message.
        if (!platform::Utf8ToCp932(m_pFolder->text().toStdString(), sjis) || sjis.find('\0') != std::string::npos) {
            platform::MessageBox(platform::LoadString(IDS_WIZ_FOLDER_NAME_NOT_SJIS), platform::Icon::Exclamation,
                                 platform::Buttons::Ok);
            m_pFolder->setFocus();
            return false;
        }
        // The limit is in bytes: a name of five kanji counts as 10.
        if (sjis.size() > size_t(limit)) {
            platform::MessageBox(
                QString(Text(IDS_WIZ_FOLDER_NAME_TOO_LONG)).arg(limit).toStdString(), platform::Icon::Exclamation,
                platform::Buttons::Ok);
            m_pFolder->setFocus();
            return false;
        }
    }
    m_pSheet->m_strPath = path.toStdString();
    // Kept as Unicode. Start converts it to Shift-JIS again, which gives the same result as the
    // check above.
    m_pSheet->m_strFolderName = m_pFolder->text();
    // Both options are set for each run, because the manager keeps them and may serve several
    // wizards in turn. The import test keeps the hidden boxes from affecting an export.
    m_pSheet->m_pManager->SetReplaceUnknown(m_pSheet->m_iImport && m_pReplaceUnknown->isChecked());
    m_pSheet->m_pManager->SetZonesFromPosition(m_pSheet->m_iImport && m_pZones->isEnabled() && m_pZones->isChecked());
    return true;
}

// ---- step 4: the run ----

CWizardFileConvartPage4::CWizardFileConvartPage4(CWizardFileConvart* sheet) : QWizardPage(sheet), m_pSheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    m_pText = StepText(this, sheet->m_iImport ? IDS_WIZ_IMPORT_STEP4 : IDS_WIZ_EXPORT_STEP4, "IDC_WIZ_STEP_TEXT");
    layout->addWidget(m_pText, 1);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("IDC_WIZ_PROGRESS"));
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    layout->addWidget(m_pProgress);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("IDC_WIZ_STATUS"));
    // Entry names and converter messages are shown here; as plain text, any markup in them is
    // displayed and not interpreted.
    m_pStatus->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pStatus);
    setFinalPage(true);
    connect(sheet->m_pManager, &CFileConvartManager::progress, this, &CWizardFileConvartPage4::OnProgress);
    connect(sheet->m_pManager, &CFileConvartManager::runEnded, this, &CWizardFileConvartPage4::OnEnd);
}

void CWizardFileConvartPage4::initializePage()
{
    // Keeps a second entry from starting another run, or from saving the stop label as the
    // button's normal text.
    if (m_bRunning || m_bFinished) return;
    m_strFinishText = m_pSheet->buttonText(QWizard::FinishButton);
    m_pSheet->setButtonText(QWizard::FinishButton, Text(IDS_WIZ_ABORT));
    // initializePage runs before the page is on screen. Starting from the event loop lets the step
    // appear first.
    QTimer::singleShot(0, this, &CWizardFileConvartPage4::Start);
}

void CWizardFileConvartPage4::Start()
{
    m_pProgress->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bCursor = true;
    // Has to be set before DoFileConvart, since OnEnd ignores calls while it is false, including
    // the one made below for a refused start.
    m_bRunning = true;
    std::string folder;
    platform::Utf8ToCp932(m_pSheet->m_strFolderName.toStdString(), folder);
    if (!m_pSheet->m_pManager->DoFileConvart(m_pSheet->BaseItem(), m_pSheet->m_iConverter, m_pSheet->m_strPath,
                                             folder)) {
        platform::MessageBox(platform::LoadString(IDS_WIZ_RUN_REFUSED), platform::Icon::Exclamation,
                             platform::Buttons::Ok);
        // A refused start brings no runEnded signal, so the page is finished by hand.
        OnEnd(false);
    }
}

void CWizardFileConvartPage4::OnProgress(int percent, const QString& text)
{
    // Values above 100 are held at the end of the bar. An empty text falls back to the general
    // "converting" wording.
    m_pProgress->setValue(std::min(percent, 100));
    const QString shown =
        text.isEmpty() ? Text(m_pSheet->m_iImport ? IDS_WIZ_IMPORT_CONVERTING : IDS_WIZ_EXPORT_CONVERTING) : text;
    if (m_pStatus->text() != shown) m_pStatus->setText(shown);
}

void CWizardFileConvartPage4::OnEnd(bool success)
{
    // The manager can outlive this wizard and signal for runs of another; only a run begun by this
    // page is handled, and only once.
    if (!m_bRunning) return;
    m_bRunning = false;
    m_pStatus->clear();
    // The wait cursor goes before the message boxes open, and only if Start set it, since Qt keeps
    // override cursors on an application-wide stack.
    if (m_bCursor) QApplication::restoreOverrideCursor();
    m_bCursor = false;
    // The converter's own words come first.
    for (const std::string& message : m_pSheet->m_pManager->Messages())
        platform::MessageBox(message, success ? platform::Icon::Information : platform::Icon::Exclamation,
                             platform::Buttons::Ok);
    platform::CurrentPrompt().Beep();
    const bool import = m_pSheet->m_iImport != 0;
    // A success fills the bar even if the last progress report was lower; a failure leaves it
    // where it stopped.
    if (success) m_pProgress->setValue(100);
    QStringList summary;
    if (success && import) {
        // What came in, and the converter's words on what did not.
        summary << Text(IDS_WIZ_IMPORT_COUNTS)
                       .arg(m_pSheet->m_pManager->ImportedSites())
                       .arg(m_pSheet->m_pManager->ImportedFolders());
        // The messages already shown as boxes are repeated here to stay readable on the page.
        // simplified() folds line breaks, so each takes one line of the summary.
        if (!m_pSheet->m_pManager->Messages().empty()) {
            summary << Text(IDS_WIZ_IMPORT_NOTES);
            for (const std::string& message : m_pSheet->m_pManager->Messages())
                summary << QStringLiteral("  ") + QString::fromStdString(message).simplified();
        }
    }
    // 0 is a result worth showing: the option was on, but no site took its zone's values. -1 means
    // it was not asked for.
    if (success && m_pSheet->m_pManager->ZonesTaken() >= 0)
        summary << Text(IDS_WIZ_ZONES_TAKEN).arg(m_pSheet->m_pManager->ZonesTaken());
    m_pStatus->setText(summary.join(QLatin1Char('\n')));
    m_pStatus->setWordWrap(true);
    m_pText->setText(Text(success ? (import ? IDS_WIZ_IMPORT_DONE : IDS_WIZ_EXPORT_DONE)
                                  : (import ? IDS_WIZ_IMPORT_FAILED : IDS_WIZ_EXPORT_FAILED)));
    m_pSheet->setButtonText(QWizard::FinishButton, m_strFinishText);
    // Set last: until here the sheet's IsRunning stays true, so it cannot be closed while the
    // message boxes are still open.
    m_bFinished = true;
}
