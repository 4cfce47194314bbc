/*
 * Lets the user keep a list of targets that sites are sent to, and probe one of them. The page
 * loads the stored list into its own copy, and adding, editing and removing change that copy,
 * redraw the tree from it and set the modified mark. The stored list is replaced when the page is
 * applied. The dialog turns a kind and an address into the text form that the target parser reads,
 * so typed addresses go through the parser before they reach the list. A probe runs asynchronously
 * on a copy of the chosen target and reports back through a future watcher.
 */
#include "explorer/ui/settings/SendTargetsPage.h"

#include "explorer/resources/ResourceSend.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "send/SendModule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

void Warn(const QString& text)
{
    platform::MessageBox(text.toStdString(), platform::Icon::Exclamation, platform::Buttons::Ok);
}

// The order is shared: a combo box row is an index into this array, and the hints in UpdateHint
// follow the same order. A new kind needs an entry in both, a case in ReadTarget and wider clamp
// limits there and in UpdateHint.
constexpr sitesend::Peer kKinds[] = {sitesend::Peer::Indi, sitesend::Peer::KStars, sitesend::Peer::Stellarium};
constexpr int kMaxTargets = 99;   // what the settings store keeps
constexpr int kTestTimeoutMs = 8000;

} // namespace

// Gpsd has no name here and gives an empty string, as it is not among the kinds the dialog offers.
QString SendTargetKindName(sitesend::Peer kind)
{
    switch (kind) {
    case sitesend::Peer::Indi: return Text(IDS_KIND_INDI);
    case sitesend::Peer::KStars: return Text(IDS_KIND_KSTARS);
    case sitesend::Peer::Stellarium: return Text(IDS_KIND_STELLARIUM);
    case sitesend::Peer::Gpsd: break;
    }
    return {};
}

// The inverse of the prefixing in ReadTarget: what this returns can be put in the address field
// and read back.
QString SendTargetAddress(const sitesend::Target& target)
{
    const std::string text = sitesend::FormatTarget(target);
    switch (target.kind) {
    case sitesend::Peer::Indi: return QString::fromStdString(text.substr(7)); // after indi://
    case sitesend::Peer::KStars: return QString::fromStdString(target.busAddress);
    case sitesend::Peer::Stellarium: return QString::fromStdString(target.url);
    case sitesend::Peer::Gpsd: break;
    }
    return {};
}

// ---- the target dialog ----

CSendTargetDialog::CSendTargetDialog(const sitesend::Target* target, std::vector<std::string> otherNames,
                                     QWidget* parent)
    : QDialog(parent), m_otherNames(std::move(otherNames))
{
    RegisterSendWindowStrings();
    setWindowTitle(Text(target ? IDS_TARGET_TITLE_EDIT : IDS_TARGET_TITLE_ADD));
    m_kind = new QComboBox(this);
    for (sitesend::Peer kind : kKinds) m_kind->addItem(SendTargetKindName(kind));
    m_address = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_hint = new QLabel(this);
    m_hint->setEnabled(false);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    if (target) {
        // The position in kKinds equals the combo box row: KStars is found at 1, so row 1 is
        // chosen.
        m_kind->setCurrentIndex(int(std::find(std::begin(kKinds), std::end(kKinds), target->kind) - std::begin(kKinds)));
        m_address->setText(SendTargetAddress(*target));
        m_name->setText(QString::fromStdString(target->name));
    }
    auto* form = new QFormLayout;
    auto row = [&](unsigned label, QWidget* field) {
        auto* l = new QLabel(Text(label), this);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(IDS_TARGET_KIND, m_kind);
    row(IDS_TARGET_ADDRESS, m_address);
    form->addRow(QString(), m_hint);
    row(IDS_TARGET_NAME, m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSendTargetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    // Connected after the fields are filled, so the prefill does not trigger the slot; the direct
    // call below sets the first hint and note for both a new and an existing target.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CSendTargetDialog::UpdateHint);
    connect(m_address, &QLineEdit::textChanged, this, &CSendTargetDialog::UpdateHint);
    UpdateHint();
    setMinimumWidth(520);
}

// Builds the parser's text from the kind and the trimmed address. On failure target stays
// untouched and why comes from the parser. On success the whole target is overwritten, so a caller
// must set the name afterwards.
bool CSendTargetDialog::ReadTarget(sitesend::Target& target, std::string& why) const
{
    const std::string address = m_address->text().trimmed().toStdString();
    std::string text;
    // A combo box without a selection reports -1, which the clamp turns into row 0, INDI.
    switch (kKinds[std::clamp(m_kind->currentIndex(), 0, 2)]) {
    case sitesend::Peer::Indi: text = "indi://" + address; break;
    case sitesend::Peer::KStars: text = address.empty() ? "kstars" : "kstars=" + address; break;
    default: text = address.empty() ? "stellarium" : "stellarium=" + address; break;
    }
    const auto parsed = sitesend::ParseTarget(text, &why);
    if (!parsed) return false;
    target = *parsed;
    return true;
}

void CSendTargetDialog::UpdateHint()
{
    const unsigned hints[] = {IDS_TARGET_HINT_INDI, IDS_TARGET_HINT_KSTARS, IDS_TARGET_HINT_STELLARIUM};
    m_hint->setText(Text(hints[std::clamp(m_kind->currentIndex(), 0, 2)]));
    // Sites leave this computer only where the user says so: say it while they type.
    sitesend::Target target;
    std::string why;
    // While the address does not parse, as when it is half typed, the note stays hidden and the
    // reason is dropped; accept is where the user gets to see it.
    const bool remote = ReadTarget(target, why) && !sitesend::IsLoopback(target);
    m_note->setText(remote ? Text(IDS_TARGET_NOT_LOCAL).arg(QString::fromStdString(sitesend::FormatTarget(target)))
                           : QString());
    m_note->setVisible(remote);
}

// Checks the address first, then the name. Each failure warns, puts the focus on the field
// concerned and leaves the dialog open. m_result is written after the last check, so Result() is
// meaningful once exec has returned Accepted.
void CSendTargetDialog::accept()
{
    sitesend::Target target;
    std::string why;
    if (!ReadTarget(target, why)) {
        Warn(Text(IDS_TARGET_BAD_ADDRESS).arg(QString::fromStdString(why)));
        m_address->setFocus();
        return;
    }
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        Warn(Text(IDS_TARGET_NO_NAME));
        m_name->setFocus();
        return;
    }
    // trimmed() has already removed such characters at both ends, so this catches those inside the
    // name.
    if (name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        Warn(Text(IDS_TARGET_BAD_NAME));
        m_name->setFocus();
        return;
    }
    target.name = name.toStdString();
    // The comparison is exact and follows trimming: " Roof " clashes with "Roof", while "roof"
    // does not.
    if (std::find(m_otherNames.begin(), m_otherNames.end(), target.name) != m_otherNames.end()) {
        Warn(Text(IDS_TARGET_DUPLICATE).arg(name));
        m_name->setFocus();
        return;
    }
    m_result = target;
    QDialog::accept();
}

// ---- the page ----

CPropertyPageSendTargets::CPropertyPageSendTargets(CPropertySheetSetting* sheet, CMarivaneDoc* doc)
    : CPropertyPageExt(sheet, doc), m_targets(sitesend::LoadTargets())
{
    RegisterSendWindowStrings();
    auto* group = new QGroupBox(Text(IDS_TARGETS_GROUP), this);
    m_list = new QTreeWidget(group);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({Text(IDS_TARGETS_COL_NAME), Text(IDS_TARGETS_COL_KIND), Text(IDS_TARGETS_COL_ADDRESS)});
    m_list->setRootIsDecorated(false);
    m_list->setToolTip(Text(IDC_TARGETS_LIST));
    m_list->header()->setStretchLastSection(true);
    auto button = [&](unsigned text, unsigned tip) {
        auto* b = new QPushButton(Text(text), group);
        b->setToolTip(Text(tip));
        return b;
    };
    m_add = button(IDS_TARGETS_ADD, IDC_TARGETS_ADD);
    m_edit = button(IDS_TARGETS_EDIT, IDC_TARGETS_EDIT);
    m_remove = button(IDS_TARGETS_REMOVE, IDC_TARGETS_REMOVE);
    m_test = button(IDS_TARGETS_TEST, IDC_TARGETS_TEST);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_add, m_edit, m_remove, m_test}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(m_list, 1);
    inner->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(Text(IDS_TARGETS_NOTE), this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(m_status);
    layout->addWidget(note);

    connect(m_add, &QPushButton::clicked, this, &CPropertyPageSendTargets::Add);
    connect(m_edit, &QPushButton::clicked, this, &CPropertyPageSendTargets::Edit);
    connect(m_remove, &QPushButton::clicked, this, &CPropertyPageSendTargets::Remove);
    connect(m_test, &QPushButton::clicked, this, &CPropertyPageSendTargets::Test);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CPropertyPageSendTargets::UpdateButtons);
    connect(m_list, &QTreeWidget::itemActivated, this, &CPropertyPageSendTargets::Edit);
    // Runs last because it ends in UpdateButtons, which needs the four buttons to exist. An empty
    // list passes -1, for no selection.
    Fill(m_targets.empty() ? -1 : 0);
}

CPropertyPageSendTargets::~CPropertyPageSendTargets() = default;

// Rebuilds the tree in the order of m_targets, so a row number is also an index into the vector;
// Current relies on this, and sorting the tree would break it. A select outside the list leaves no
// row chosen by this function.
void CPropertyPageSendTargets::Fill(int select)
{
    m_list->clear();
    for (const sitesend::Target& t : m_targets) {
        auto* item = new QTreeWidgetItem(m_list, {QString::fromStdString(t.name), SendTargetKindName(t.kind),
                                                  SendTargetAddress(t)});
        item->setToolTip(2, QString::fromStdString(sitesend::FormatTarget(t)));
    }
    for (int c = 0; c < 2; ++c) m_list->resizeColumnToContents(c);
    if (select >= 0 && select < int(m_targets.size())) m_list->setCurrentItem(m_list->topLevelItem(select));
    // Called even if the selection did not change, since the number of targets decides whether Add
    // is enabled.
    UpdateButtons();
}

int CPropertyPageSendTargets::Current() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void CPropertyPageSendTargets::UpdateButtons()
{
    const bool chosen = Current() >= 0;
    m_add->setEnabled(int(m_targets.size()) < kMaxTargets);
    m_edit->setEnabled(chosen);
    m_remove->setEnabled(chosen);
    // A running probe blocks just a second probe; the list can still be edited meanwhile.
    m_test->setEnabled(chosen && !m_testing);
}

// Gives the names a new or edited target must not repeat. With A, B and C, index 1 gives A and C,
// so B may keep its own name; -1 matches no index and gives all three.
std::vector<std::string> CPropertyPageSendTargets::NamesBut(int index) const
{
    std::vector<std::string> names;
    for (int i = 0; i < int(m_targets.size()); ++i)
        if (i != index) names.push_back(m_targets[size_t(i)].name);
    return names;
}

void CPropertyPageSendTargets::Add()
{
    // The button is disabled at the limit too, but Add is public and can be called without it.
    if (int(m_targets.size()) >= kMaxTargets) {
        Warn(Text(IDS_TARGETS_TOO_MANY).arg(kMaxTargets));
        return;
    }
    CSendTargetDialog dialog(nullptr, NamesBut(-1), this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_targets.push_back(dialog.Result());
    Fill(int(m_targets.size()) - 1);
    SetModified();
}

void CPropertyPageSendTargets::Edit()
{
    const int index = Current();
    if (index < 0) return;
    CSendTargetDialog dialog(&m_targets[size_t(index)], NamesBut(index), this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_targets[size_t(index)] = dialog.Result();
    Fill(index);
    SetModified();
}

void CPropertyPageSendTargets::Remove()
{
    const int index = Current();
    if (index < 0) return;
    const QString question = Text(IDS_TARGETS_REMOVE_ASK).arg(QString::fromStdString(m_targets[size_t(index)].name));
    if (platform::MessageBox(question.toStdString(), platform::Icon::Question, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return;
    m_targets.erase(m_targets.begin() + index);
    // Selects the row that moved into the gap, or the new last row. Removing index 2 of 3 gives
    // min(2, 1) = 1; removing the sole target gives min(0, -1) = -1, no selection.
    Fill(std::min(index, int(m_targets.size()) - 1));
    SetModified();
}

void CPropertyPageSendTargets::Test()
{
    const int index = Current();
    if (index < 0 || m_testing) return;
    // A copy, because the entry may be edited or removed before the answer arrives.
    const sitesend::Target target = m_targets[size_t(index)];
    const QString where = QString::fromStdString(sitesend::FormatTarget(target));
    m_testing = true;
    m_status->setText(Text(IDS_TARGETS_TESTING).arg(where));
    UpdateButtons();
    // Off the window's thread: a target that does not answer keeps the page alive.
    auto* watcher = new QFutureWatcher<sitesend::ProbeResult>(this);
    // Connected before setFuture, so a probe that finishes at once is not missed. The page is both
    // the watcher's parent and the connection's context, so the handler does not run after the
    // page is destroyed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, where] {
        const sitesend::ProbeResult result = watcher->result();
        // deleteLater rather than delete, as the watcher is still emitting the signal being
        // handled.
        watcher->deleteLater();
        // Cleared before the message box opens, so the page is already out of its testing state
        // while the box is shown; testFinished follows once the box is closed.
        m_testing = false;
        m_lastTest = QString::fromStdString(result.message);
        m_status->setText(where + QStringLiteral("\n") + m_lastTest);
        UpdateButtons();
        platform::MessageBox((where + QStringLiteral("\n\n") + m_lastTest).toStdString(),
                             result.ok ? platform::Icon::Information : platform::Icon::Exclamation,
                             platform::Buttons::Ok);
        Q_EMIT testFinished();
    });
    watcher->setFuture(sitesend::sendmodule::ProbeTargetAsync(target, kTestTimeoutMs));
}

void CPropertyPageSendTargets::OnApply()
{
    // Without this check, applying an untouched page would overwrite changes made to the store
    // since the page loaded it.
    if (!m_bModified) return;
    // The store is shared with marivane-cli: what it holds now is replaced by this page's list.
    if (!sitesend::SaveTargets(m_targets)) {
        Warn(Text(IDS_TARGETS_SAVE_FAILED));
        return;
    }
    SetModified(false);
}
