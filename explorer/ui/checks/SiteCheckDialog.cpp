#include "explorer/ui/checks/SiteCheckDialog.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/ResourceChecks.h"
#include "explorer/resources/StringTableChecks.h"
#include "explorer/ui/checks/SiteWorld.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_set>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

enum Column { kSite, kProblem, kDetail, kFix, kColumns };
// The box that chooses a fix sits in the first column, where the keyboard's
// Space reaches it.
constexpr int kTick = kSite;

QString Longitude(double longitude)
{
    const double a = std::fabs(longitude);
    const int seconds = int(std::lround(a * 3600.0));
    return QStringLiteral("%1 %2°%3'%4\"")
        .arg(Text(longitude < 0 ? IDS_WEST : IDS_EAST))
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ZoneName(const std::optional<sitezone::Answer>& zone)
{
    return zone ? QString::fromUtf8(zone->zone.data(), qsizetype(zone->zone.size())) : QStringLiteral("?");
}

unsigned KindText(sitecheck::Kind kind)
{
    switch (kind) {
    case sitecheck::Kind::TimeDifference: return IDS_CHECK_KIND_TIME;
    case sitecheck::Kind::Rule: return IDS_CHECK_KIND_RULE;
    case sitecheck::Kind::Elevation: return IDS_CHECK_KIND_ELEVATION;
    case sitecheck::Kind::Sea: return IDS_CHECK_KIND_SEA;
    case sitecheck::Kind::LongitudeSign: return IDS_CHECK_KIND_SIGN;
    case sitecheck::Kind::OutOfRange: return IDS_CHECK_KIND_RANGE;
    }
    return IDS_CHECK_KIND_TIME;
}

// Checks every few sites whether the user asked to stop.
constexpr int kSitesPerProgressStep = 64;

} // namespace

CSiteCheckDialog::CSiteCheckDialog(CMarivaneDoc* doc, std::vector<int> entries, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_entries(std::move(entries))
{
    RegisterCheckStrings();
    setObjectName(QStringLiteral("SiteCheckDialog"));
    const QString what = m_entries.size() == 1 ? m_doc->FormatItemText(m_entries.front(), 0) : QString();
    setWindowTitle(Text(IDS_CHECK_TITLE).arg(what.isEmpty() ? Text(IDS_APPLICATION_NAME) : what));
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Findings"));
    m_list->setColumnCount(kColumns);
    m_list->setHeaderLabels({Text(IDS_CHECK_COL_SITE), Text(IDS_CHECK_COL_PROBLEM), Text(IDS_CHECK_COL_DETAIL),
                             Text(IDS_CHECK_COL_FIX)});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setToolTip(Text(IDS_CHECK_LIST_TIP));
    layout->addWidget(m_list, 1);
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("Notes"));
    m_notes->setWordWrap(true);
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setEnabled(false);
    layout->addWidget(m_notes);
    auto* buttons = new QDialogButtonBox(this);
    m_show = buttons->addButton(Text(IDS_CHECK_SHOW), QDialogButtonBox::ActionRole);
    m_show->setObjectName(QStringLiteral("Show"));
    m_apply = buttons->addButton(Text(IDS_CHECK_APPLY), QDialogButtonBox::ApplyRole);
    m_apply->setObjectName(QStringLiteral("Apply"));
    QPushButton* close = buttons->addButton(Text(IDS_CHECK_CLOSE), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Close"));
    // Return on a finding selects its site; it never applies fixes by accident.
    m_show->setAutoDefault(false);
    m_apply->setAutoDefault(false);
    close->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(m_show, &QPushButton::clicked, this, &CSiteCheckDialog::ShowSelected);
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyChecked(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { ShowSelected(); });
    connect(m_list, &QTreeWidget::itemChanged, this, &CSiteCheckDialog::UpdateButtons);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CSiteCheckDialog::UpdateButtons);
    // Item numbers hold only until the files are opened again.
    connect(m_doc, &CMarivaneDoc::notice, this, [this](int code, int) {
        if (code != CMarivaneDoc::kReopened) return;
        m_stale = true;
        m_rows.clear();
        m_list->clear();
        if (!m_running) QDialog::close();
    });
    resize(960, 440);
    UpdateButtons();
}

bool CSiteCheckDialog::Run()
{
    m_rows.clear();
    m_list->clear();
    m_sites = 0;
    m_running = true;
    CSiteWorld& world = CSiteWorld::Shared();
    const sitecheck::Context context = world.Context(m_doc->m_ctrl.m_strHeightDataPath);
    const bool tilesChecked = context.tiles != nullptr;

    // The progress shows only when the run takes a while; reading the folders
    // comes first, then one step per site.
    QProgressDialog progress(Text(IDS_CHECK_PROGRESS), Text(IDS_CHECK_STOP), 0, 0,
                             parentWidget() ? parentWidget() : this);
    progress.setObjectName(QStringLiteral("CheckProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    struct Pending {
        int item;
        QString path;
    };
    std::vector<Pending> stack;
    for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) stack.push_back({*e, m_doc->FormatItemText(*e, 0)});
    std::vector<Pending> sites;
    std::unordered_set<int> seen;
    bool stopped = false;
    int read = 0;
    while (!stack.empty() && !stopped && !m_stale) {
        const Pending at = stack.back();
        stack.pop_back();
        if (!seen.insert(at.item).second || !m_doc->IsLiveItem(at.item)) continue;
        const CSiteItem* it = m_doc->GetItem(at.item);
        if (!it->m_Data.IsFolder() && !m_doc->IsRootItem(at.item)) {
            sites.push_back(at);
            continue;
        }
        // A damaged folder gives what its links reach (the document stops at
        // a record met twice).
        const std::vector<int> children = m_doc->ChildItems(at.item);
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            stack.push_back({*c, at.path + QLatin1Char('/') + m_doc->FormatItemText(*c, 0)});
        // The window keeps painting; what the user types waits until the
        // progress shows (it blocks the window) or the check ends.
        if (++read % kSitesPerProgressStep == 0) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            stopped = progress.wasCanceled();
        }
    }
    progress.setMaximum(int(sites.size()));
    for (size_t i = 0; i < sites.size() && !stopped && !m_stale; ++i) {
        Check(sites[i].item, sites[i].path, context);
        if (i % kSitesPerProgressStep == 0) {
            progress.setValue(int(i));
            stopped = progress.wasCanceled();
        }
    }
    progress.close();
    // The settings sheet may install or delete tiles while the dialog is open.
    world.ReleaseTiles();
    m_running = false;
    if (m_stale) {
        m_rows.clear();
        m_list->clear();
        close();
        return false;
    }

    QString summary = stopped            ? Text(IDS_CHECK_STOPPED).arg(m_sites)
                      : m_rows.empty()  ? Text(IDS_CHECK_NOTHING_FOUND).arg(m_sites)
                                        : Text(IDS_CHECK_SUMMARY).arg(m_sites).arg(m_rows.size());
    m_summary->setText(summary);
    QStringList notes;
    if (!context.zones) notes << Text(IDS_CHECK_NO_ZONES).arg(QString::fromStdString(world.ZoneError()));
    notes << Text(tilesChecked ? IDS_CHECK_TILES_COARSE : IDS_CHECK_NO_TILES);
    m_notes->setText(notes.join(QLatin1Char('\n')));
    for (int c = 0; c < kColumns; ++c) m_list->resizeColumnToContents(c);
    m_list->setColumnWidth(kSite, std::min(m_list->columnWidth(kSite), 260));
    m_list->setColumnWidth(kDetail, std::min(m_list->columnWidth(kDetail), 420));
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->setFocus();
    UpdateButtons();
    return !stopped;
}

void CSiteCheckDialog::Check(int item, const QString& path, const sitecheck::Context& context)
{
    const CSiteItem* it = m_doc->GetItem(item);
    if (!it) return;
    const CLocationData site = it->m_Data;
    ++m_sites;
    for (const sitecheck::Finding& f : sitecheck::CheckSite(site, context)) {
        Row row;
        row.item = item;
        row.finding = f;
        AddRow(row, path, site);
    }
}

void CSiteCheckDialog::AddRow(const Row& row, const QString& path, const CLocationData& site)
{
    auto* line = new QTreeWidgetItem(m_list);
    line->setText(kSite, path);
    line->setText(kProblem, Text(KindText(row.finding.kind)));
    line->setText(kDetail, Detail(row.finding, site));
    line->setText(kFix, Fix(row.finding));
    line->setToolTip(kDetail, line->text(kDetail));
    line->setToolTip(kSite, path);
    line->setData(0, Qt::UserRole, int(m_rows.size()));
    // Nothing changes unless the user ticks it.
    if (row.finding.fixable) {
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(kTick, Qt::Unchecked);
    }
    m_rows.push_back(row);
}

QString CSiteCheckDialog::Detail(const sitecheck::Finding& f, const CLocationData& site) const
{
    CSiteWorld& world = CSiteWorld::Shared();
    const double lon = site.m_Position.GetLongitude(), lat = site.m_Position.GetLatitude();
    const int td = sitecheck::SiteTimeDifference(site);
    switch (f.kind) {
    case sitecheck::Kind::TimeDifference:
        return Text(IDS_CHECK_DETAIL_TIME)
            .arg(FormatUtcOffset(td), ZoneName(world.Find(lon, lat)), FormatUtcOffset(f.timeDifference));
    case sitecheck::Kind::Rule:
        return Text(IDS_CHECK_DETAIL_RULE)
            .arg(world.RuleName(site.m_iDstCode), ZoneName(world.Find(lon, lat)), world.RuleName(f.code));
    case sitecheck::Kind::Elevation:
        return Text(IDS_CHECK_DETAIL_ELEVATION).arg(site.m_Position.m_iLandHeight).arg(f.elevation);
    case sitecheck::Kind::Sea: return Text(IDS_CHECK_DETAIL_SEA).arg(ZoneName(world.Find(lon, lat)));
    case sitecheck::Kind::LongitudeSign: {
        const auto here = world.Find(lon, lat);
        return Text(IDS_CHECK_DETAIL_SIGN)
            .arg(Longitude(lon), ZoneName(here), here ? FormatUtcOffset(here->timeDifference) : QStringLiteral("?"),
                 FormatUtcOffset(td), Longitude(-lon), ZoneName(world.Find(-lon, lat)));
    }
    case sitecheck::Kind::OutOfRange:
        return Text(IDS_CHECK_DETAIL_RANGE).arg(site.m_Position.m_iLandHeight).arg(-500).arg(9999);
    }
    return QString::fromStdString(f.text);
}

QString CSiteCheckDialog::Fix(const sitecheck::Finding& f) const
{
    if (!f.fixable) return Text(IDS_CHECK_FIX_NONE);
    switch (f.kind) {
    case sitecheck::Kind::TimeDifference: return Text(IDS_CHECK_FIX_TIME).arg(FormatUtcOffset(f.timeDifference));
    case sitecheck::Kind::Rule: return Text(IDS_CHECK_FIX_RULE).arg(CSiteWorld::Shared().RuleName(f.code));
    case sitecheck::Kind::Elevation:
    case sitecheck::Kind::OutOfRange: return Text(IDS_CHECK_FIX_ELEVATION).arg(f.elevation);
    case sitecheck::Kind::LongitudeSign: return Text(IDS_CHECK_FIX_LONGITUDE).arg(Longitude(f.longitude));
    case sitecheck::Kind::Sea: break;
    }
    return Text(IDS_CHECK_FIX_NONE);
}

int CSiteCheckDialog::ApplyChecked()
{
    int applied = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = m_list->topLevelItem(i);
        Row& row = m_rows[size_t(line->data(0, Qt::UserRole).toInt())];
        if (row.applied || !row.finding.fixable || line->checkState(kTick) != Qt::Checked) continue;
        if (!m_doc->IsLiveItem(row.item)) {
            line->setText(kFix, Text(IDS_CHECK_NO_SITE));
            line->setData(kTick, Qt::CheckStateRole, QVariant());
            row.applied = true;
            continue;
        }
        // Read again: the site may have changed since the check; only the
        // finding's own value is set.
        CLocationData data = m_doc->GetItem(row.item)->m_Data;
        if (!sitecheck::ApplyFix(row.finding, data) || !m_doc->SetItemData(row.item, data)) {
            platform::MessageBox(Text(IDS_CHECK_APPLY_FAILED).arg(line->text(kSite)).toStdString(),
                                 platform::Icon::Exclamation, platform::Buttons::Ok);
            break;
        }
        row.applied = true;
        ++applied;
        // Done: no box any more, the row greyed.
        line->setData(kTick, Qt::CheckStateRole, QVariant());
        line->setFlags(line->flags() & ~Qt::ItemIsUserCheckable);
        line->setText(kFix, QStringLiteral("✔ ") + line->text(kFix));
        for (int c = 0; c < kColumns; ++c) line->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    if (applied > 0) m_summary->setText(Text(IDS_CHECK_APPLIED).arg(applied));
    UpdateButtons();
    return applied;
}

void CSiteCheckDialog::ShowSelected()
{
    QTreeWidgetItem* line = m_list->currentItem();
    if (!line) return;
    const Row& row = m_rows[size_t(line->data(0, Qt::UserRole).toInt())];
    if (m_doc->IsLiveItem(row.item)) Q_EMIT m_doc->notice(CMarivaneDoc::kShowItem, row.item);
}

void CSiteCheckDialog::UpdateButtons()
{
    bool ticked = false;
    for (int i = 0; i < m_list->topLevelItemCount() && !ticked; ++i) {
        QTreeWidgetItem* line = m_list->topLevelItem(i);
        ticked = (line->flags() & Qt::ItemIsUserCheckable) && line->checkState(kTick) == Qt::Checked;
    }
    m_apply->setEnabled(ticked);
    m_show->setEnabled(m_list->currentItem() != nullptr);
}
