/*
 * Installs the default message handler: a plain text shows in a modal box with only an OK button,
 * titled with the application's display name, and questions go to AskYesNo; without a parent both
 * use the active window.
 */
#include "ui/common/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "app/messages.h"
#include "ui/common/dialogs.h"

namespace {

QWidget* ownerOf(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

void boxShow(const QString& text, QWidget* parent)
{
    QMessageBox box(ownerOf(parent));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

void InstallMessageBoxes()
{
    Messages::SetDefaultHandler({
        boxShow,
        [](const QString& question, bool yesFirst, QWidget* parent) {
            return AskYesNo(question, yesFirst, ownerOf(parent));
        },
    });
}
