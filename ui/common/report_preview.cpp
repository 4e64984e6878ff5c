/*
 * Shows a rendered report page by page in a modal dialog with paging, zoom, printing, export to
 * files and mail. Every page change and every zoom goes through render. render paints the current
 * page into a white image at the screen's DPI times the zoom and puts that image into a label
 * inside a scroll area. Printing, export and mail take their document name from the options, or
 * from the report's name when the options give none. Mail exports an RTF file into a temporary
 * directory and sends it with the supplied settings.
 */
#include "ui/common/report_preview.h"
#include "ui/common/file_pick.h"

#include "app/settings.h"
#include "ui/common/dialogs.h"
#include "app/messages.h"
#include "ui/common/mail_send.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

namespace rpt {

ReportPreview::ReportPreview(const RenderedReport& report, PreviewOptions options, QWidget* parent)
    : QDialog(parent), report_(report), options_(std::move(options))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Просмотр: ") + (report_.title.isEmpty() ? report_.name : report_.title));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    // Each toolbar action gets an object name, a text and a tooltip, and is connected with the
    // dialog as context, so the slot goes away with the dialog.
    auto add = [&](const QString& name, const QString& text, const QString& hint, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // The tooltips name keys, but the actions carry no shortcuts; keyPressEvent is what handles
    // those keys.
    add(QStringLiteral("AcFirst"), QStringLiteral("|<"), QStringLiteral("Первая страница (Home)"), [this] { setPage(0); });
    add(QStringLiteral("AcPrior"), QStringLiteral("<"), QStringLiteral("Предыдущая страница (PgUp)"),
        [this] { setPage(page_ - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("LbPage"));
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    add(QStringLiteral("AcNext"), QStringLiteral(">"), QStringLiteral("Следующая страница (PgDn)"),
        [this] { setPage(page_ + 1); });
    add(QStringLiteral("AcLast"), QStringLiteral(">|"), QStringLiteral("Последняя страница (End)"),
        [this] { setPage(report_.pageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("AcZoomOut"), QStringLiteral("-"), QStringLiteral("Уменьшить (-)"), [this] { setZoom(zoom_ / 1.25); });
    add(QStringLiteral("AcZoomIn"), QStringLiteral("+"), QStringLiteral("Увеличить (+)"), [this] { setZoom(zoom_ * 1.25); });
    bar->addSeparator();
    add(QStringLiteral("AcPrint"), QStringLiteral("Печать"), QStringLiteral("Печать выбранных страниц (Ctrl+P)"),
        [this] { printPages(); });
    add(QStringLiteral("AcPdf"), QStringLiteral("PDF"), QStringLiteral("Сохранить в PDF"),
        [this] { exportAs(ExportFormat::Pdf); });
    add(QStringLiteral("AcRtf"), QStringLiteral("RTF"), QStringLiteral("Сохранить в RTF"),
        [this] { exportAs(ExportFormat::Rtf); });
    add(QStringLiteral("AcText"), QStringLiteral("Текст"), QStringLiteral("Сохранить как текст"),
        [this] { exportAs(ExportFormat::Text); });
#ifdef HAVE_XLSXWRITER
    add(QStringLiteral("AcXlsx"), QStringLiteral("Excel"), QStringLiteral("Сохранить в электронную таблицу"),
        [this] { exportAs(ExportFormat::Xlsx); });
#endif
    // The mail action exists only when mail settings were supplied; sendByMail checks again, since
    // it can be reached only through this action.
    if (options_.mailSettings)
        add(QStringLiteral("AcMail"), QStringLiteral("Почта"), QStringLiteral("Отправить по электронной почте"),
            [this] { sendByMail(); });
    bar->addSeparator();
    add(QStringLiteral("AcClose"), QStringLiteral("Закрыть"), QStringLiteral("Закрыть (F10, Esc)"), [this] { accept(); });

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScPreview"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // render sizes the label to the page image, so the scroll area scrolls whenever the zoomed
    // page is larger than the window.
    view_ = new QLabel;
    view_->setObjectName(QStringLiteral("LbPageView"));
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // The window starts at nine tenths of the primary screen's available width and height.
        resize(avail.width() * 9 / 10, avail.height() * 9 / 10);
        // Fit the paper's width into the window at first.
        const double pageWidthPx = report_.setup.paperWidth / 25.4 * logicalDpiX();
        if (pageWidthPx > 0)
            zoom_ = qBound(0.3, (width() - 60) / pageWidthPx, 2.0);
    }
    render();
}

void ReportPreview::setPage(int page)
{
    // A report with no pages clamps to page 0. Asking for the page already shown skips the
    // repaint, so Home on the first page does nothing.
    const int clamped = qBound(0, page, qMax(0, report_.pageCount() - 1));
    if (clamped == page_)
        return;
    page_ = clamped;
    render();
}

void ReportPreview::setZoom(double zoom)
{
    // Each button or key step multiplies or divides by 1.25, within a range of 0.2 to 5.0, which
    // is wider than the range of the initial fit.
    zoom_ = qBound(0.2, zoom, 5.0);
    render();
}

void ReportPreview::render()
{
    pageLabel_->setText(QStringLiteral("Стр. %1 из %2").arg(page_ + 1).arg(report_.pageCount()));
    const double dpi = logicalDpiX() * zoom_;
    // The image size in pixels is the paper's millimetres turned into inches, times the effective
    // dpi.
    const QSize size(qRound(report_.setup.paperWidth / 25.4 * dpi), qRound(report_.setup.paperHeight / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // One inch holds 2540 painting units, so PaintPage draws in hundredths of a millimetre and
        // this scale maps them onto image pixels.
        p.scale(dpi / 2540.0, dpi / 2540.0);
        PaintPage(p, report_, page_);
    }
    view_->setPixmap(QPixmap::fromImage(image));
    view_->resize(size);
}

void ReportPreview::printPages()
{
    PrintRequest req;
    req.parent = this;
    req.showDialog = true;
    req.pdfDir = options_.pdfDir;
    req.documentName = options_.documentName.isEmpty() ? report_.name : options_.documentName;
    PrintDocument(report_, req);
}

bool ReportPreview::exportTo(ExportFormat format, const QString& path)
{
    QString error;
    // Only the path reaches the user; the error detail from ExportDocument stays in `error`.
    if (!ExportDocument(report_, format, path, &error)) {
        Messages::Show(MsgCannotSave(path), this);
        return false;
    }
    return true;
}

void ReportPreview::exportAs(ExportFormat format)
{
    const QString suffix = ExportSuffix(format);
    const QString base = options_.documentName.isEmpty() ? report_.name : options_.documentName;
    // The proposed file is the document name plus the format's suffix, in pdfDir, or in the home
    // directory when no folder is set.
    const QString dir = options_.pdfDir.isEmpty() ? QDir::homePath() : options_.pdfDir;
    QString path = PickSaveFile(QStringLiteral("Сохранить документ"), QDir(dir).filePath(base + QLatin1Char('.') + suffix),
                                QStringLiteral("*.") + suffix, this);
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the format's suffix, so "summary" becomes "summary."
    // followed by the suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    exportTo(format, path);
}

void ReportPreview::sendByMail()
{
    if (!options_.mailSettings)
        return;
    const QString to = AskText(options_.mailTo, QStringLiteral("Адрес получателя"),
                               QStringLiteral("Укажите адреса через запятую"), AskTextFree, this)
                           .trimmed();
    if (to.isEmpty())
        return;
    // QTemporaryDir removes itself and the RTF file when `dir` goes out of scope, which is after
    // SendFileByMail returns, so the file exists for the whole send.
    QTemporaryDir dir;
    const QString base = options_.documentName.isEmpty() ? report_.name : options_.documentName;
    const QString path = dir.filePath(base + QStringLiteral(".rtf"));
    if (!dir.isValid() || !exportTo(ExportFormat::Rtf, path))
        return;
    // Without a subject in the options, the report's title becomes the subject.
    const QString subject = options_.mailSubject.isEmpty() ? report_.title : options_.mailSubject;
    SendFileByMail(*options_.mailSettings, path, to, subject, this, options_.mailPlainToLoopback);
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    // These keys repeat the toolbar actions: paging, zoom by 1.25, F10 to close, and Ctrl+P to
    // print.
    switch (e->key()) {
    case Qt::Key_PageDown:
        setPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        setPage(page_ - 1);
        return;
    case Qt::Key_Home:
        setPage(0);
        return;
    case Qt::Key_End:
        setPage(report_.pageCount() - 1);
        return;
    case Qt::Key_Plus:
        setZoom(zoom_ * 1.25);
        return;
    case Qt::Key_Minus:
        setZoom(zoom_ / 1.25);
        return;
    case Qt::Key_F10:
        accept();
        return;
    case Qt::Key_P:
        if (e->modifiers() & Qt::ControlModifier) {
            printPages();
            return;
        }
        // A plain P, Esc and every other key go on to QDialog; Esc rejects the dialog there.
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// Blocks until the preview closes; the dialog lives on the stack and is freed on return.
void ShowPreview(const RenderedReport& report, const PreviewOptions& options, QWidget* parent)
{
    ReportPreview preview(report, options, parent);
    preview.exec();
}

} // namespace rpt
