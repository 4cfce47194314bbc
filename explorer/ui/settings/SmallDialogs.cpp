/*
 * Builds three small pieces of the help menu: a tip window, a version window and the opening of
 * addresses kept in shortcut files. The tip window owns a CTipFile from construction to
 * destruction, pulls one tip at a time from it into m_tip and paints that text itself. The version
 * window gathers its figures once, in its constructor, through static functions that also work
 * without a window. The shortcut functions run in a chain, from file name to checked address to
 * opener, and a failure at any link ends in one message box.
 */
#include "explorer/ui/settings/SmallDialogs.h"

#include "components/converters/MarivaneFileConvart.h"
#include "components/converters/host/FileConvartRegistry.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/ui/map/MapFonts.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"
#include "platform/QtCodePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include <gnu/libc-version.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#ifndef MARIVANE_VERSION
#define MARIVANE_VERSION "0.0.0"
#endif

namespace {

// fromStdString decodes the bytes as UTF-8, so the resource strings have to be UTF-8.
QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

} // namespace

// ---- tip of the day ----

std::string CStartupTipDialog::DefaultTipsPath()
{
    // Each language has its tips file; the program's own is tips.txt.
    const std::string language = platform::CurrentLanguage();
    // Japanese goes straight to tips.txt; another language falls back to it when its own file is
    // missing or is not a regular file. The error_code form keeps a failing file check from
    // throwing.
    if (language != platform::kLanguageJapanese) {
        const std::string own = platform::JoinPath(platform::ProgramDataFolder(), "tips." + language + ".txt");
        std::error_code ec;
        if (std::filesystem::is_regular_file(own, ec)) return own;
    }
    return platform::JoinPath(platform::ProgramDataFolder(), "tips.txt");
}

// Opens the tips file and shows the first tip before the window appears. m_tipArea stays an empty
// widget: it only reserves room in the layout, and paintEvent draws into the rectangle it
// occupies.
CStartupTipDialog::CStartupTipDialog(QWidget* parent, const std::string& path)
    : QDialog(parent),
      m_file(std::make_unique<CTipFile>(platform::ProgramSettingsName(), path.empty() ? DefaultTipsPath() : path))
{
    setWindowTitle(Text(IDS_TIP_TITLE));
    m_headingFont = mapfonts::FontFromText(platform::LoadString(IDS_TIP_HEADING_FONT));
    m_tipFont = mapfonts::FontFromText(platform::LoadString(IDS_TIP_TEXT_FONT));
    m_tipArea = new QWidget(this);
    m_tipArea->setMinimumSize(380, 160);
    m_startup = new QCheckBox(Text(IDS_TIP_STARTUP_TEXT), this);
    m_startup->setToolTip(Text(IDC_TIP_STARTUP));
    m_startup->setChecked(m_file->ShowAtStartup());
    m_next = new QPushButton(Text(IDS_TIP_NEXT_TEXT), this);
    m_next->setToolTip(Text(IDC_TIP_NEXT));
    auto* close = new QPushButton(Text(IDS_TIP_CLOSE), this);
    close->setDefault(true);
    auto* help = new QPushButton(Text(IDS_TIP_HELP), this);
    help->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_tipArea, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(m_startup, 1, 0, 1, 2);
    connect(m_next, &QPushButton::clicked, this, &CStartupTipDialog::ShowNextTip);
    // accept is virtual, so this pointer to QDialog's member still reaches the override that
    // stores the check box.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The tips file opens only when it is a plain file.
    if (m_file->Open()) {
        ShowNextTip();
    } else {
        m_tip = Text(IDS_TIP_MISSING_FILE);
        m_next->setEnabled(false);
    }
}

// Runs after a failed Open too, as the constructor keeps the CTipFile in both cases.
CStartupTipDialog::~CStartupTipDialog() { m_file->Close(); }

// Replaces m_tip and schedules a repaint; the text reaches the screen only through paintEvent.
// When the file yields no tip, the message takes the tip's place.
void CStartupTipDialog::ShowNextTip()
{
    std::string tip;
    // The tips file is in the system's code page, as its editors write it.
    m_tip = m_file->NextTip(tip) ? platform::Cp932ToQString(tip) : Text(IDS_TIP_REWIND_FAILED);
    update();
}

void CStartupTipDialog::accept()
{
    // Only the close button keeps the check box; Escape and the close box keep nothing.
    m_file->SetShowAtStartup(m_startup->isChecked());
    QDialog::accept();
}

// Paints on the dialog itself, not on m_tipArea. The area's geometry is already in the dialog's
// coordinates, so no mapping is needed.
void CStartupTipDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = m_tipArea->geometry();
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::gray);
    // With a one pixel pen drawRect covers one pixel more than the width and height given, so an
    // area 380 wide is outlined as 379 to keep the right and bottom edges inside.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // The picture: a small lamp.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 220, 80));
    painter.setPen(QColor(160, 120, 0));
    painter.drawEllipse(QRect(area.left() + 12, area.top() + 10, 24, 24));
    painter.setFont(m_headingFont);
    painter.setPen(Qt::black);
    const QFontMetrics heading(m_headingFont);
    // This form of drawText takes the baseline, not the top, so the ascent is added to put the
    // heading's top 10 pixels below the area's.
    painter.drawText(area.left() + 48, area.top() + 10 + heading.ascent(), Text(IDS_TIP_HEADING));
    const int lineY = area.top() + 16 + heading.height();
    painter.setPen(Qt::gray);
    painter.drawLine(area.left() + 8, lineY, area.right() - 8, lineY);
    painter.setFont(m_tipFont);
    painter.setPen(Qt::black);
    // With the area's top at 0, its height 160 and a heading 20 high, the rule lies at 36 and the
    // text box runs from 44 for 111 pixels, to row 154 of 159. Text that wraps past the box is
    // clipped.
    painter.drawText(QRect(area.left() + 12, lineY + 8, area.width() - 24, area.bottom() - lineY - 12),
                     Qt::TextWordWrap, m_tip);
}

// ---- the about box ----

CVersionDialog::CVersionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(IDS_ABOUT_TITLE));
    QString version;
    // One call gives both texts, so the converters are created for the listing just once per
    // window.
    const QString system = BuildSystemText(&version);
    m_version = new QLineEdit(version, this);
    m_version->setReadOnly(true);
    m_version->setToolTip(Text(IDC_ABOUT_VERSION));
    auto* memory = new QLineEdit(FreeMemoryText(), this);
    memory->setReadOnly(true);
    memory->setToolTip(Text(IDC_ABOUT_FREE_MEMORY));
    auto* disk = new QLineEdit(FreeDiskText(platform::ExePath()), this);
    disk->setReadOnly(true);
    disk->setToolTip(Text(IDC_ABOUT_FREE_DISK));
    m_system = new QPlainTextEdit(system, this);
    m_system->setReadOnly(true);
    m_system->setToolTip(Text(IDC_ABOUT_SYSTEM));
    m_system->setMinimumSize(520, 220);
    auto* copy = new QPushButton(Text(IDS_ABOUT_COPY_TEXT), this);
    copy->setToolTip(Text(IDC_ABOUT_COPY));
    connect(copy, &QPushButton::clicked, this, &CVersionDialog::CopyToClipboard);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Marivane"), this), m_version);
    form->addRow(Text(IDS_ABOUT_FREE_MEMORY_LABEL), memory);
    form->addRow(Text(IDS_ABOUT_FREE_DISK_LABEL), disk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(IDS_ABOUT_PROGRAM), this));
    layout->addLayout(form);
    layout->addWidget(m_system);
    layout->addWidget(copy);
    layout->addWidget(buttons);
}

QString CVersionDialog::VersionText() const { return m_version->text(); }
QString CVersionDialog::SystemText() const { return m_system->toPlainText(); }

// freeram counts units of mem_unit bytes. The product is formed in 64 bits before the division:
// 262144 units of 4096 bytes give 1048576 KB.
QString CVersionDialog::FreeMemoryText()
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return Text(IDS_ABOUT_UNAVAILABLE);
    const unsigned long kb = (unsigned long)((unsigned long long)info.freeram * info.mem_unit / 1024);
    return QString::asprintf("%lu KB", kb);
}

// Counts the blocks open to ordinary users (f_bavail), which are in units of f_frsize, not
// f_bsize: 1000000 blocks of 4096 bytes give 4000000 KB. A folder that does not exist makes
// statvfs fail and gives the "unavailable" text.
QString CVersionDialog::FreeDiskText(const std::string& folder)
{
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return Text(IDS_ABOUT_UNAVAILABLE);
    const unsigned long kb = (unsigned long)((unsigned long long)fs.f_bavail * fs.f_frsize / 1024);
    // Both values go into one arg call, so a "%2" inside the folder's name is not taken for a
    // place marker.
    return Text(IDS_ABOUT_FREE_DISK_FORMAT).arg(QString::fromStdString(folder), QString::number(kb));
}

// Creates an instance of each registered class just to ask what it can do, and drops it at the end
// of its turn.
std::vector<std::string> CVersionDialog::ConverterModules(unsigned capability)
{
    std::vector<std::string> paths;
    CFileConvartRegistry registry;
    for (const CFileConvartRegistry::ClassInfo& info : registry.Classes()) {
        mvcom::ComPtr<IMarivaneFileConvart> converter = registry.Create(info);
        // capability is a bit mask: a converter answering 3 passes for 1 and for 2. A class that
        // cannot be created is left out.
        if (!converter || !(converter->GetCapability() & capability)) continue;
        // The cut comes before the comparison, so two paths alike in their first 260 bytes are
        // listed as one.
        std::string path = info.modulePath.substr(0, 260);
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }
    return paths;
}

// Builds the listing line by line in a fixed order of headings. versionText is optional and
// receives the short version line, which is not part of the returned text.
QString CVersionDialog::BuildSystemText(QString* versionText)
{
    const QString version = QStringLiteral("Version ") + QString::fromLatin1(MARIVANE_VERSION) + QStringLiteral(".0");
    if (versionText) *versionText = version;
    QString text;
    auto line = [&](const QString& s) { text += s + QStringLiteral("\r\n"); };
    auto module = [&](const QString& name, const QString& moduleVersion) {
        line(QStringLiteral("   ◆") + name);
        // An empty version leaves just the name line.
        if (!moduleVersion.isEmpty()) line(QStringLiteral("      Version : ") + moduleVersion);
    };
    line(Text(IDS_ABOUT_SYSTEM_HEADING));
    line(QStringLiteral("   ") + QSysInfo::prettyProductName());
    line(QStringLiteral("   ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    line(QStringLiteral("   ") + QSysInfo::currentCpuArchitecture());
    line(Text(IDS_ABOUT_LIBRARIES_HEADING));
    module(QStringLiteral("Qt"), QString::fromLatin1(qVersion()));
    module(QStringLiteral("GNU C Library"), QString::fromLatin1(gnu_get_libc_version()));
    line(Text(IDS_ABOUT_COMMON_HEADING));
    const QString own = QString::fromLatin1(MARIVANE_VERSION);
    module(QString::fromStdString(platform::JoinPath(platform::ExePath(), "marivane")), own);
    // For a program folder /usr/bin this is /usr/lib. The folder must come without a trailing
    // slash, since parent_path would then strip nothing but the slash.
    const std::filesystem::path lib = std::filesystem::path(platform::ExePath()).parent_path() / "lib";
    // The libraries by their versioned names, the files the program loads.
    auto modulesIn = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const std::filesystem::path file = lib / (std::string(name) + "." MARIVANE_SOVERSION);
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) module(QString::fromStdString(file.string()), own);
        }
    };
    modulesIn({"libqvofile.so", "libqvacmn.so", "libqvaapcmn.so", "libqvcmn.so"});
    // The event source and the manager that client programs reach it through;
    // one that is not there is left out.
    line(Text(IDS_ABOUT_COMPONENTS_HEADING));
    modulesIn({"libmarvsrc.so", "libmarvmng.so"});
    line(Text(IDS_ABOUT_IMPORT_HEADING));
    // The version beside a converter is the program's own; the module is not asked. A module that
    // works in both directions appears here and again under export.
    for (const std::string& path : ConverterModules(convart::kCanImport)) module(QString::fromStdString(path), own);
    line(Text(IDS_ABOUT_EXPORT_HEADING));
    for (const std::string& path : ConverterModules(convart::kCanExport)) module(QString::fromStdString(path), own);
    return text;
}

void CVersionDialog::CopyToClipboard()
{
    m_system->selectAll();
    // The editor splits the "\r\n" lines into paragraphs and gives them back ended by "\n", so
    // that is what the clipboard receives.
    QApplication::clipboard()->setText(m_system->toPlainText());
}

// ---- help shortcuts ----

namespace helpshortcuts {

// Values other than the first two, kCall among them, take the default; Open picks its message by
// the same split.
const char* FileName(Shortcut shortcut)
{
    switch (shortcut) {
    case kHomePage: return "Nightfold.URL";
    case kMail: return "Mail.URL";
    default: return "NetMeeting.URL";
    }
}

// The first "URL=" line decides. If its address is refused the result is invalid, even when a
// usable one follows.
QUrl ReadShortcut(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // More than 65536 bytes are refused before opening. A missing file has size 0, passes that
    // test and fails at open.
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly)) return {};
    while (!file.atEnd()) {
        // A line longer than 4096 bytes comes in pieces, each tested as a line of its own. trimmed
        // also drops the "\r" of DOS line ends.
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!line.startsWith(QStringLiteral("URL="), Qt::CaseInsensitive)) continue;
        // Skips the four characters of "URL=". Strict mode makes a malformed address invalid
        // instead of repairing it.
        const QUrl url(line.mid(4), QUrl::StrictMode);
        // Web pages, mail and internet calls only: a shortcut never starts a program or opens a local file.
        static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                            QStringLiteral("sip"), QStringLiteral("callto"), QStringLiteral("tel")};
        if (url.isValid() && allowed.contains(url.scheme().toLower())) return url;
        return {};
    }
    return {};
}

bool Open(Shortcut shortcut, const std::function<bool(const QUrl&)>& opener)
{
    const QUrl url = ReadShortcut(platform::JoinPath(platform::ProgramDataFolder(), FileName(shortcut)));
    // An invalid address stops here, so neither the opener nor the desktop sees it. Passing an
    // opener lets a caller take the address without starting a program.
    const bool opened = url.isValid() && (opener ? opener(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        const unsigned message = shortcut == kHomePage ? IDS_HELP_HOME_PAGE_FAILED
                                 : shortcut == kMail   ? IDS_HELP_MAIL_FAILED
                                                       : IDS_HELP_CALL_FAILED;
        platform::MessageBox(platform::LoadString(message), platform::Icon::Error, platform::Buttons::Ok);
    }
    return opened;
}

} // namespace helpshortcuts
