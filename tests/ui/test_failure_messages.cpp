// Every failure a user can meet in opening, saving, exporting a report, pasting rows and checking
// for updates, worded by the functions the program words it with, in both languages: an English
// message holds no Chinese, a Chinese message is Chinese and holds no English sentence (file names
// and numbers aside). The system's own error texts are in the system's language, so they are never
// shown: a message says the cause in the catalogue's words, or the error's number.
#include <QtTest>
#include <cerrno>

#include "../core/i18n/text_script.hpp"
#include "core/clipboard/paste_messages.hpp"
#include "core/i18n/translate.hpp"
#include "core/update/update_check.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/open_save/project_file_workflow.hpp"
#include "ui/reports/report_export.hpp"

using namespace zelkora;
using namespace zelkora::test;

namespace {

const char* const LOCALES[] = {LOCALE_EN_US, LOCALE_ZH_CN};

// The system's error numbers a read or a write meets: worded ones, one the catalogue does not word
// (ELOOP, shown as its number) and none at all.
const int ERRNOS[] = {0,   ENOENT, ENOTDIR, EACCES, EPERM, EISDIR,       ENOMEM,
                      EIO, ENOSPC, EFBIG,   EDQUOT, EROFS, ENAMETOOLONG, ELOOP};

const HostFailure HOST_FAILURES[] = {
    HostFailure::Other,   HostFailure::NotAllowed,  HostFailure::NotRegularFile, HostFailure::TooLarge,
    HostFailure::NotUtf8, HostFailure::OutOfMemory, HostFailure::UnsafeLink,     HostFailure::NoHandler};

// The failures seen, each with what the user was shown.
struct Shown {
    std::string locale, what, text;
};

void expectInItsLanguage(const Shown& s) {
    const QByteArray where = QByteArray::fromStdString(s.locale + ", " + s.what + ": " + s.text);
    QVERIFY2(!s.text.empty(), where.constData());
    if (s.locale == LOCALE_EN_US) {
        QVERIFY2(!holdsChinese(s.text), where.constData());
    } else {
        QVERIFY2(holdsHan(s.text), where.constData());
        QVERIFY2(!holdsEnglishSentence(s.text), where.constData());
    }
}

PastedRows pasted(const std::string& text) { return parseClipboardRows(text); }

}  // namespace

class TestFailureMessages : public QObject {
    Q_OBJECT
private slots:
    // Opens through the File actions, as the window runs them: a file the system refuses, one the
    // host refuses, and contents that are not a project.
    void failedOpens() {
        WindowFixture f;
        const QString base = QStringLiteral("/home/u/");
        QMap<QString, QString> contents{
            {"notjson.zelkora.json", "{\n\"chains\": [ tru"},
            {"deep.zelkora.json", QString(600, u'[')},
            {"list.zelkora.json", "[]"},
            {"empty.zelkora.json", "{\"chains\": []}"},
        };
        for (auto it = contents.begin(); it != contents.end(); ++it)
            f.host.files.insert(base + it.key(), it.value());
        QStringList paths = {base + "missing.zelkora.json"};
        for (auto it = contents.begin(); it != contents.end(); ++it) paths << base + it.key();
        for (HostFailure failure : HOST_FAILURES) {
            const QString path = base + QStringLiteral("refused%1.zelkora.json").arg(int(failure));
            f.host.readFailures.insert(path, failure);
            paths << path;
        }
        for (int err : ERRNOS) {
            const QString path = base + QStringLiteral("errno%1.zelkora.json").arg(err);
            f.host.readErrnos.insert(path, err);
            paths << path;
        }
        for (const char* locale : LOCALES) {
            f.store->setLocale(locale);
            for (const QString& path : paths) {
                f.host.messages.clear();
                f.window->fileActions()->openPath(path);
                settle();
                QCOMPARE(f.host.messages.size(), 1);
                for (const QString& text : {f.host.messages[0].title, f.host.messages[0].text})
                    expectInItsLanguage({locale, path.toStdString(), text.toStdString()});
            }
        }
        // The limits on a project's size, which no small file reaches.
        for (const char* locale : LOCALES)
            for (OpenFailure failure : {OpenFailure::TooManyChains, OpenFailure::TooManyRows}) {
                OpenOutcome o;
                o.path = "/home/u/big.zelkora.json";
                o.failure = failure;
                expectInItsLanguage({locale, "limit", openFailureMessage(locale, o)});
            }
    }

    // Save and Save As through the File actions, for every refusal of the host and error number.
    void failedSaves() {
        WindowFixture f;
        const QString path = QStringLiteral("/home/u/p.zelkora.json");
        f.host.unwritable.insert(path);
        for (const char* locale : LOCALES) {
            f.store->setLocale(locale);
            for (HostFailure failure : HOST_FAILURES)
                for (int err : ERRNOS) {
                    if (failure == HostFailure::NotAllowed) continue;  // the known path goes to the dialog
                    f.host.writeFailure = failure;
                    f.host.writeErrno = err;
                    f.host.writeError = QString::fromLocal8Bit(std::strerror(err));
                    f.host.messages.clear();
                    f.host.saveAnswers.push_back(path);
                    f.window->fileActions()->saveAs();
                    settle();
                    QCOMPARE(f.host.messages.size(), 1);
                    const std::string what =
                        "save, failure " + std::to_string(int(failure)) + ", errno " + std::to_string(err);
                    for (const QString& text : {f.host.messages[0].title, f.host.messages[0].text})
                        expectInItsLanguage({locale, what, text.toStdString()});
                }
        }
    }

    // A report that could not be made (each cause, and one without a code) or written, for the
    // chain's report and the project's.
    void failedReports() {
        std::vector<ReportExportOutcome> outcomes;
        for (auto failure : {report::PdfExportFailure::FontLoad, report::PdfExportFailure::PictureRender,
                             report::PdfExportFailure::Canvas, report::PdfExportFailure::Writer}) {
            ReportExportOutcome o;
            o.kind = ReportExportOutcome::Kind::Failed;
            o.reportFailure = failure;
            o.cause = "the cause, in English";
            outcomes.push_back(o);
        }
        outcomes.push_back({ReportExportOutcome::Kind::Failed, {}, {}, {}, "std::bad_alloc"});
        for (HostFailure failure : HOST_FAILURES)
            for (int err : ERRNOS) {
                HostResult<bool> written;
                written.failure = failure;
                written.systemError = err;
                written.error = QString::fromLocal8Bit(std::strerror(err));
                outcomes.push_back({ReportExportOutcome::Kind::Failed, "/home/u/r.pdf", {}, written, {}});
            }
        for (const char* locale : LOCALES)
            for (ReportScope scope : {ReportScope::Chain, ReportScope::Project})
                for (const ReportExportOutcome& o : outcomes)
                    expectInItsLanguage({locale, "report", reportExportFailureMessage(locale, o, scope)});
    }

    // A paste that inserts nothing, and one whose cells could not all be read, in rows copied from
    // either language's table (the head line names the columns).
    void failedPastes() {
        const std::string texts[] = {
            "Type\tPart\tNominal\tTolerance\nlinear\tA\tabc\t±x\nlinear\tB\t1\t0.1\n",
            "类型\t零件\t名义尺寸\t公差\nlinear\tA\t一\t±x\nshaft-hole\tB\t1\t0.1\n",
            "Type\tNo such heading\tNominal\nnonsense\tA\t1\n",
        };
        for (const char* locale : LOCALES) {
            for (PasteRefusal refusal :
                 {PasteRefusal::TooLarge, PasteRefusal::TooManyRows, PasteRefusal::NoRows})
                expectInItsLanguage({locale, "refused paste", pasteRefusalMessage(locale, refusal)});
            QCOMPARE(pasteRefusalOf(pasted("\n\n")), PasteRefusal::NoRows);
            for (const std::string& text : texts) {
                const PastedRows rows = pasted(text);
                QCOMPARE(pasteRefusalOf(rows), PasteRefusal::None);
                const std::string message = pasteProblemsMessage(locale, rows, 3);
                expectInItsLanguage({locale, text, message});
            }
        }
    }

    void failedUpdateChecks() {
        for (const char* locale : LOCALES)
            for (UpdateFailure failure :
                 {UpdateFailure::Unexpected, UpdateFailure::NoNetwork, UpdateFailure::TimedOut,
                  UpdateFailure::ServerError, UpdateFailure::NotManifest, UpdateFailure::LibraryMissing})
                expectInItsLanguage({locale, "update", translate(locale, updateFailureKey(failure))});
    }
};

QTEST_MAIN(TestFailureMessages)
#include "test_failure_messages.moc"
