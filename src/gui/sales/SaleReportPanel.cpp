/*
 * Collects a period, a scale and a PLU code range for the sale text report, and on OK turns the
 * work folder's account file into a report file in the program folder. start() must run first: it
 * stores both folders that run() reads and fills the period with the whole of today. run() reads
 * the account text and passes it with selection() to SaleTextReport::build. It then saves the
 * result and opens it, and hides the panel only when every step worked.
 */
#include "SaleReportPanel.h"

#include "common/DesktopOpener.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"
#include "sales/AccountFiles.h"

#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTimeEdit>

SaleReportPanel::SaleReportPanel(QWidget* parent)
    : QFrame(parent)
    , FDate1(DialogParts::named<QDateEdit>(this, "DatePicker1"))
    , FTime1(DialogParts::named<QTimeEdit>(this, "TimePicker1"))
    , FDate2(DialogParts::named<QDateEdit>(this, "DatePicker2"))
    , FTime2(DialogParts::named<QTimeEdit>(this, "TimePicker2"))
    , FScale(DialogParts::named<QLineEdit>(this, "ScaleNoEd"))
    , FLfcode1(DialogParts::named<QLineEdit>(this, "LFCode1Ed"))
    , FLfcode2(DialogParts::named<QLineEdit>(this, "LFCode2Ed"))
{
    setObjectName(QStringLiteral("SaleReportPanel"));
    setFrameShape(QFrame::StyledPanel);
    // Both date pickers get the same year-month-day format and a calendar popup; the time edits
    // show seconds, so the 23:59:59 end set by start() can be seen.
    for (QDateEdit* date : { FDate1, FDate2 }) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    for (QTimeEdit* time : { FTime1, FTime2 })
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    FLfcode1->setMaximumWidth(80);
    FLfcode2->setMaximumWidth(80);
    auto* ok = DialogParts::named<QPushButton>(this, "BtnSelectCon", QStringLiteral("OK"));
    auto* cancel = DialogParts::named<QPushButton>(this, "BtnCancelCon", QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &SaleReportPanel::run);
    // Cancel only hides the panel: the scale and code entries keep their text, while start()
    // resets the period.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DialogParts::named<QLabel>(this, "lblReportFrom", QStringLiteral("From:")));
    layout->addWidget(FDate1);
    layout->addWidget(FTime1);
    layout->addWidget(DialogParts::named<QLabel>(this, "lblReportTo", QStringLiteral("To:")));
    layout->addWidget(FDate2);
    layout->addWidget(FTime2);
    layout->addWidget(DialogParts::named<QLabel>(this, "lblReportScale", QStringLiteral("Scale IP:")));
    layout->addWidget(FScale);
    layout->addWidget(DialogParts::named<QLabel>(this, "lblReportLFCode", QStringLiteral("LFCode:")));
    layout->addWidget(FLfcode1);
    layout->addWidget(new QLabel(QStringLiteral("-"), this));
    layout->addWidget(FLfcode2);
    layout->addStretch(1);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // The panel starts hidden and appears only through start().
    hide();
}

void SaleReportPanel::start(const QString& programFolder, const QString& workDirectory)
{
    FProgramFolder = programFolder;
    FWorkDirectory = workDirectory;
    const QDate today = QDate::currentDate();
    FDate1->setDate(today);
    // The default period covers the whole day, from today 00:00:00 to today 23:59:59.
    FTime1->setTime(QTime(0, 0, 0));
    FDate2->setDate(today);
    FTime2->setTime(QTime(23, 59, 59));
    show();
    raise();
}

SaleTextReport::Selection SaleReportPanel::selection() const
{
    SaleTextReport::Selection selection;
    // Each bound joins its date picker with its time edit; the scale and code texts are converted
    // to code page bytes.
    selection.from = QDateTime(FDate1->date(), FTime1->time());
    selection.to = QDateTime(FDate2->date(), FTime2->time());
    selection.scale = CodePage::fromText(FScale->text());
    selection.lfcodeFirst = CodePage::fromText(FLfcode1->text());
    selection.lfcodeLast = CodePage::fromText(FLfcode2->text());
    return selection;
}

bool SaleReportPanel::run()
{
    const QString accountFile = QDir(FWorkDirectory).filePath(QString::fromLatin1(AccountFiles::TextName));
    FileRead::Problem problem;
    // readText reads at most FileRead::DataLimit; on failure it returns no value and fills
    // problem, which tells a missing file apart from other failures.
    const std::optional<QByteArray> text = FileRead::readText(accountFile, FileRead::DataLimit, &problem);
    if (!text) {
        UserDialogs::message(window(), UserDialogs::Kind::Error, QString(),
                             problem.missing() ? GetLangText("sAccountFileNotExist") : problem.message(accountFile));
        return false;
    }
    const QByteArray report = SaleTextReport::build(*text, selection(), SaleTextReport::languageCaptions());
    const QString path = QDir(FProgramFolder).filePath(QString::fromLatin1(SaleTextReport::FileName));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(). A short write
    // or a failed commit leaves any earlier report in place, and the message adds the file's error
    // string.
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit()) {
        UserDialogs::message(window(), UserDialogs::Kind::Error, QString(),
                             QDir::toNativeSeparators(path) + QStringLiteral(": ") + GetLangText("sFileWriteError") + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // The panel hides only after a successful write, so after an error it stays open with the
    // user's choices.
    DesktopOpener::openText(path);
    hide();
    return true;
}
