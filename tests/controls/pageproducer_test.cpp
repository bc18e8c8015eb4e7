// The report page producer: tag syntax, parameters, document order, unknown tags, file errors.
#include "controls/PageProducer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Every call of the tag handler, written as "Name(p1=v1;p2=v2)".
struct sCallLog {
    // Holds one entry per handler call, in call order. Each pair ends in ';', so one parameter
    // gives "A(x=1;)" and none gives "A()".
    std::vector<std::string> Calls;

    // The handler logs the call, then sets replace to answer(name, params). It captures this, so
    // the sCallLog must outlive the returned producer.
    TPageProducer Producer(const std::function<QString(const QString&, const TTagParams&)>& answer)
    {
        TPageProducer producer;
        producer.OnHTMLTag = [this, answer](const QString& name, const TTagParams& params, QString& replace) {
            std::string call = name.toStdString() + "(";
            // The expected strings show that Items() keeps the parameters in the order they stand
            // in the tag.
            for (const auto& [key, value] : params.Items())
                call += key.toStdString() + "=" + value.toStdString() + ";";
            Calls.push_back(call + ")");
            replace = answer(name, params);
        };
        return producer;
    }
};

struct sProducerCase {
    const char* Template;
    const char* Expected;  // each tag replaced by "[name]"
    std::vector<std::string> Calls;
};

class PageProducerSyntax : public testing::TestWithParam<sProducerCase> {};

// Each case gives a template, the output when every tag becomes "[name]", and the handler calls in
// the order they must happen.
TEST_P(PageProducerSyntax, ReplacesEachTagInDocumentOrder)
{
    const sProducerCase& c = GetParam();
    sCallLog log;
    TPageProducer producer = log.Producer([](const QString& name, const TTagParams&) {
        return QStringLiteral("[%1]").arg(name);
    });
    EXPECT_EQ(producer.ContentFromString(QString::fromUtf8(c.Template)).toStdString(), c.Expected);
    EXPECT_EQ(log.Calls, c.Calls);
}

// The cases cover these rules. "<#" opens a tag, and its name ends at whitespace or '>'.
// Parameters are NAME=VALUE, split by spaces, tabs or line breaks. A bare name such as FLAG gets
// an empty value. A quoted value may hold spaces and '>' and loses its quotes. Example: <#APRINT
// TIME="hh:nn > dd mm" SCALE=1> gives one call, APRINT(TIME=hh:nn > dd mm;SCALE=1;), and becomes
// [APRINT].
INSTANTIATE_TEST_SUITE_P(
    Cases, PageProducerSyntax,
    testing::Values(
        sProducerCase{"<p>no tags</p>", "<p>no tags</p>", {}},
        sProducerCase{"a<#BName>b", "a[BName]b", {"BName()"}},
        sProducerCase{"<#A1><#B2> <#C3>", "[A1][B2] [C3]", {"A1()", "B2()", "C3()"}},
        sProducerCase{"<#APRINT SCALE=0.8 TIME=dd.mm.yyyy>x", "[APRINT]x",
                      {"APRINT(SCALE=0.8;TIME=dd.mm.yyyy;)"}},
        sProducerCase{"<#APRINT TIME=\"hh:nn > dd mm\" SCALE=1>", "[APRINT]", {"APRINT(TIME=hh:nn > dd mm;SCALE=1;)"}},
        sProducerCase{"<#X  FLAG   A=>", "[X]", {"X(FLAG=;A=;)"}},
        sProducerCase{"<#X\n\tA=1\r\nB=2>", "[X]", {"X(A=1;B=2;)"}},
        sProducerCase{"<b>é</b><#Bé>", "<b>é</b>[Bé]", {"Bé()"}},
        sProducerCase{"<# >", "[]", {"()"}},
        // A tag without its end, or with an open quote, is copied as it stands.
        sProducerCase{"x<#BOpen", "x<#BOpen", {}},
        sProducerCase{"<#B1>y<#B2 A=\"open>", "[B1]y<#B2 A=\"open>", {"B1()"}},
        sProducerCase{"<!-- comment --><#1>", "<!-- comment -->[1]", {"1()"}}));

// A handler that leaves replace empty, or no OnHTMLTag at all, removes the tag, so "a<#B>b"
// becomes "ab".
TEST(PageProducer, UnansweredTagsBecomeEmptyText)
{
    sCallLog log;
    TPageProducer producer = log.Producer([](const QString& name, const TTagParams&) {
        return name == QLatin1String("BKnown") ? QStringLiteral("value") : QString();
    });
    EXPECT_EQ(producer.ContentFromString(QStringLiteral("<td><#BKnown></td><td><#BUnknown></td>")),
              QStringLiteral("<td>value</td><td></td>"));

    TPageProducer silent;  // no handler at all
    EXPECT_EQ(silent.ContentFromString(QStringLiteral("a<#B>b")), QStringLiteral("ab"));
}

// The replacement is inserted as it stands. The "<#BInner>" it brings is not handled again, so the
// handler runs only once.
TEST(PageProducer, ReplacementTextIsNotScannedAgain)
{
    sCallLog log;
    TPageProducer producer = log.Producer([](const QString&, const TTagParams&) { return QStringLiteral("<#BInner>"); });
    EXPECT_EQ(producer.ContentFromString(QStringLiteral("<#BOuter>")), QStringLiteral("<#BInner>"));
    EXPECT_EQ(log.Calls.size(), 1u);
}

// Lookups ignore letter case. When two names differ only in case, the first value added wins (0.8,
// not 0.5). A name not found gives a null QString. Contains matches whole names, so "SCALES" is
// not found.
TEST(PageProducer, ParameterNamesIgnoreLetterCase)
{
    TTagParams params;
    params.Add(QStringLiteral("Scale"), QStringLiteral("0.8"));
    params.Add(QStringLiteral("SCALE"), QStringLiteral("0.5"));
    params.Add(QStringLiteral("time"), QStringLiteral("dd"));
    EXPECT_TRUE(params.Contains(QStringLiteral("scale")));
    EXPECT_EQ(params.Value(QStringLiteral("sCaLe")), QStringLiteral("0.8"));  // the first one counts
    EXPECT_EQ(params.Value(QStringLiteral("TIME")), QStringLiteral("dd"));
    EXPECT_FALSE(params.Contains(QStringLiteral("SCALES")));
    EXPECT_EQ(params.Value(QStringLiteral("missing")), QString());
}

// Content() reads HTMLFile and replaces its tags. The two-byte UTF-8 sequence must come back as
// the same text that fromUtf8 gives, so the file is read as UTF-8.
TEST(PageProducer, ReadsTheTemplateFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pdefault"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html>\xc2\xb5 <#BValue></html>");
    file.close();

    sCallLog log;
    TPageProducer producer = log.Producer([](const QString&, const TTagParams&) { return QStringLiteral("42"); });
    producer.HTMLFile = path;
    EXPECT_EQ(producer.Content(), QString::fromUtf8("<html>\xc2\xb5 42</html>"));
}

// Both a missing file and a folder path must throw cxFileOpenError with the path in its message.
// The handler is never called, since no template text was read.
TEST(PageProducer, MissingTemplateRaisesAFileErrorNamingTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    sCallLog log;
    TPageProducer producer = log.Producer([](const QString&, const TTagParams&) { return QString(); });
    for (const QString& path : {folder.filePath(QStringLiteral("missing")), folder.path()}) {
        producer.HTMLFile = path;
        try {
            producer.Content();
            // This is reached only when Content() returned without throwing.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const cxFileOpenError& error) {
            EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(log.Calls.empty());
}

} // namespace
