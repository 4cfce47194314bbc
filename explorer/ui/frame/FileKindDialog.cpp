/*
 * Asks which of the site files a command is about. The constructor fills the list to suit the
 * operation, and the selection handler keeps the kind and the Ok button in step, so Ok is enabled
 * only while a row is selected. Choose wraps this in one modal call.
 */
#include "explorer/ui/frame/FileKindDialog.h"

#include "explorer/ui/DialogFocus.h"

#include "explorer/resources/ResourceFrame.h"
#include "platform/Strings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }
} // namespace

CFileKindDialog::CFileKindDialog(int operation, QWidget* parent) : QDialog(parent)
{
    // An operation out of range is treated as open, which keeps the id sums below within their
    // four texts.
    if (operation < 0 || operation > 3) operation = 1;
    // The title and prompt ids must stay consecutive in operation order: save, 2, takes the id two
    // after the one for new.
    setWindowTitle(Text(IDS_KIND_TITLE_NEW + unsigned(operation)));
    dialogfocus::Install(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(IDS_KIND_PROMPT_NEW + unsigned(operation)), this));
    m_list = new QListWidget(this);
    m_list->addItem(Text(IDS_KIND_STANDARD));
    m_list->addItem(Text(IDS_KIND_FAVORITE));
    // Both files together only for a new document and for saving.
    if (operation == 0 || operation == 2) m_list->addItem(Text(IDS_KIND_BOTH));
    m_list->setCurrentRow(-1);
    m_list->setToolTip(Text(IDS_KIND_LIST_TIP));
    layout->addWidget(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(m_buttons);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        // Kinds are row numbers plus one, so the order of the added rows fixes their meaning.
        m_kind = selected.isEmpty() ? 0 : m_list->row(selected.front()) + 1;
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_kind != 0);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CFileKindDialog::Choose(int operation, QWidget* parent)
{
    CFileKindDialog dialog(operation, parent);
    // A cancelled dialog may still have a row selected, so its kind counts only after acceptance.
    return dialog.exec() == QDialog::Accepted ? dialog.Kind() : 0;
}
