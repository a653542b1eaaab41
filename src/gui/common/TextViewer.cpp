/*
 * A top-level window that reads a file once, when built, into a read-only, unwrapped, fixed-pitch
 * editor. show creates the window, shows it and brings it forward. WA_DeleteOnClose frees the
 * window when it closes, so the returned pointer is valid only while it is open. load either shows
 * the decoded contents or a single line naming the path and why it could not be read.
 */
#include "TextViewer.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// Only a byte-order mark names the encoding. Lines end in CR LF, LF or a lone CR.
QString decoded(const QByteArray& bytes)
{
    // encodingForData recognises a byte-order mark; without one the bytes go through
    // CodePage::toText.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QString text;
    if (marked) {
        QStringDecoder decoder(*marked);
        text = decoder(bytes);
    } else {
        text = CodePage::toText(bytes);
    }
    // CR LF must be replaced first. If lone CRs were replaced first, "a\r\nb" would become
    // "a\n\nb" instead of "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TextViewer::TextViewer(const QString& path, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FPath(path)
{
    setObjectName(QStringLiteral("TextViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QDir::toNativeSeparators(path));

    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("Memo1"));
    FText->setReadOnly(true);
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* close = new QPushButton(GetLangText("sClose"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText, 1);
    layout->addLayout(buttons);
    resize(820, 600);
    load();
}

TextViewer* TextViewer::show(const QString& path, QWidget* parent)
{
    auto* viewer = new TextViewer(path, parent);
    // QWidget::show is named explicitly because the static show declared in this class hides the
    // inherited one.
    viewer->QWidget::show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

QString TextViewer::text() const
{
    return FText->toPlainText();
}

void TextViewer::load()
{
    const QFileInfo info(FPath);
    QFile file(FPath);
    // A path that is not a regular file (missing or a folder), a file larger than MaximumSize, or
    // one that cannot be opened shows a reason instead. Only a missing path gets sFileNotExist;
    // every other failure gets sFileOpenError.
    if (!info.isFile() || info.size() > MaximumSize || !file.open(QIODevice::ReadOnly)) {
        const QString reason = !info.exists() ? GetLangText("sFileNotExist") : GetLangText("sFileOpenError");
        FText->setPlainText(QDir::toNativeSeparators(FPath) + QStringLiteral(": ") + reason);
        return;
    }
    FText->setPlainText(decoded(file.readAll()));
}
