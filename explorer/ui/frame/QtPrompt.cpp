/*
 * Shows message boxes and file choosers as Qt dialogs and turns what the user did back into the
 * platform's own types. A call builds its dialog on the stack, runs it to the end and then reads
 * the result, so the caller is held until the user has answered. SavePath and OpenPath share
 * RunFileDialog, which gets its filter list from QtFilter. Install registers the object by pointer
 * together with a forwarder for calls from other threads, so the object has to live until
 * Uninstall.
 */
#include "explorer/ui/frame/QtPrompt.h"

#include "platform/Strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

namespace {

QString Caption(const std::string& caption)
{
    if (!caption.empty()) return QString::fromStdString(caption);
    return QStringLiteral("Marivane");
}

} // namespace

platform::Answer CQtPrompt::Message(const std::string& text, platform::Icon icon, platform::Buttons buttons,
                                    const std::string& caption)
{
    using platform::Answer;
    using platform::Buttons;
    QMessageBox box(m_owner);
    box.setWindowTitle(Caption(caption));
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case platform::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case platform::Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case platform::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case platform::Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case platform::Icon::None: break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Cancel has no case of its own and lands here too: OkCancel and YesNoCancel give Cancel,
    // YesNo gives No, and a plain Ok box has nothing but Ok to answer.
    default:
        // Closing the box is its cancelling answer.
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

// The example below splits into six parts, the last two empty, and becomes "Name (*.a);;Other
// (*.b)". The first empty pair ends the list, and a description left without a pattern is dropped.
QString CQtPrompt::QtFilter(const std::string& filter)
{
    // "Name (*.a) |*.a|Other|*.b||": pairs of description and pattern.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (name.isEmpty() && pattern.isEmpty()) break;
        // Qt separates patterns inside the parentheses by spaces: "*.a;*.b" becomes "*.a *.b".
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already has a parenthesis is taken as it stands, so Qt filters by the
        // patterns written there and the separate pattern is ignored.
        filters << (name.contains(QLatin1Char('(')) ? name : name + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

// True means that chosen holds a non-empty path. When the user cancels, chosen keeps its old
// value.
bool RunFileDialog(QWidget* owner, const platform::FileDialogRequest& request, bool save, std::string& chosen)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (request.pathMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    const QString filter = CQtPrompt::QtFilter(request.filter);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    if (!request.proposedPath.empty()) dialog.selectFile(QString::fromStdString(request.proposedPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().front().toStdString();
    return !chosen.empty();
}

} // namespace

bool CQtPrompt::SavePath(const platform::FileDialogRequest& request, std::string& chosen)
{
    return RunFileDialog(m_owner, request, true, chosen);
}

bool CQtPrompt::OpenPath(const platform::FileDialogRequest& request, std::string& chosen)
{
    return RunFileDialog(m_owner, request, false, chosen);
}

void CQtPrompt::Beep() { QApplication::beep(); }

void CQtPrompt::Install()
{
    platform::SetPrompt(this);
    platform::SetPromptForwarder([](const std::function<void()>& call) {
        QCoreApplication* app = QCoreApplication::instance();
        // Without a running application there is no thread to hand the call to.
        if (!app) return;
        // A blocking queued call to the thread it comes from would wait for itself for ever, so on
        // the application's thread the call runs directly.
        if (QThread::currentThread() == app->thread()) {
            call();
            return;
        }
        // Capturing call by reference holds because invokeMethod returns only after the lambda has
        // run.
        QMetaObject::invokeMethod(app, [&call] { call(); }, Qt::BlockingQueuedConnection);
    });
}

void CQtPrompt::Uninstall()
{
    platform::SetPromptForwarder({});
    platform::SetPrompt(nullptr);
}
