// QuerySQL of a call whose client takes answers in parts: a big answer leaves in parts through
// the call's sink, and the parts with the answer after them are the answer the call gives a
// client without parts; a small one sends none. The data module runs in process, the sink
// captures what the RPC server would send.
#include "DM.h"
#include "Database.h"
#include "Error.h"
#include "JoinedParts.h"
#include "PacketCodec.h"
#include "ReplyParts.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

using namespace folioman;
using com::ReplyParts;
using server::TDM;

namespace {

const QString Sob = QStringLiteral("folioman");

// What a client keeps of the parts: a discard drops those before it. Throws from the part
// numbered failAt (1 the first) on, as the RPC server's sink does once the client has gone.
class CapturedParts : public ReplyParts
{
public:
    QByteArrayList parts;
    int sent = 0;
    int failAt = 0;

    void send(QByteArrayList packet) override
    {
        if (++sent == failAt)
            throw Error(QStringLiteral("客户端已断开"));
        parts.append(packet.join());
    }
    void discard() override { parts.clear(); }
};

} // namespace

class TestDmParts : public QObject
{
    Q_OBJECT
    std::unique_ptr<TDM> dm;

    QByteArray plainAnswer(const QString &sql) { return dm->QuerySQL(Sob, sql).joined(); }

private slots:
    void initTestCase()
    {
        db::startDatabase();
        dm = std::make_unique<TDM>();
        QString sob;
        QVariant rec;
        QCOMPARE(dm->Login("tst-dmparts", "admin", "908172", sob, rec), 1);
    }
    void cleanupTestCase()
    {
        dm.reset();
        db::stopDatabase();
    }

    void answerInParts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("inParts");
        QTest::newRow("one row") << "SELECT row_id, user_name FROM dboper WHERE user_name='admin'" << false;
        QTest::newRow("about 1.5 MB") << "SELECT seq, repeat('档', 100) AS t, seq / 7 AS r FROM seq_1_to_5000" << true;
        QTest::newRow("a batch, the last result in parts")
            << "SELECT seq, repeat('x', 300) FROM seq_1_to_3000; SELECT seq, repeat('y', 200) FROM seq_1_to_2000" << true;
        QTest::newRow("a batch, a small last result")
            << "SELECT seq, repeat('x', 300) FROM seq_1_to_3000; SELECT 'last'" << false;
    }
    void answerInParts()
    {
        QFETCH(QString, sql);
        QFETCH(bool, inParts);
        const QByteArray plain = plainAnswer(sql);
        CapturedParts sink;
        QByteArray answer;
        {
            const ReplyParts::Scope scope(&sink);
            answer = dm->QuerySQL(Sob, sql).joined();
        }
        QCOMPARE(!sink.parts.isEmpty(), inParts);
        const QByteArray joined = sink.parts.isEmpty() ? answer : test::joinedAnswer(sink.parts, answer);
        QCOMPARE(joined.size(), plain.size());
        QVERIFY(joined == plain);
    }

    // The client gone while its answer goes: the call fails with the sink's error, and the
    // data module's database connection serves the next call.
    void clientGoneWhileTheAnswerGoes()
    {
        CapturedParts sink;
        sink.failAt = 2;
        {
            const ReplyParts::Scope scope(&sink);
            try {
                dm->QuerySQL(Sob, "SELECT seq, repeat('档', 100) FROM seq_1_to_20000");
                QFAIL("the answer went on without its client");
            } catch (const Error &e) {
                QCOMPARE(e.text(), QString("客户端已断开"));
            }
        }
        QCOMPARE(sink.sent, 2);
        const auto next = data::packetFromBytes(dm->QuerySQL(Sob, "SELECT 41 + 1").joined());
        QCOMPARE(next.rows.value(0).value(0), QVariant(qint64(42)));
    }
};

FOLIOMAN_TEST_MAIN(TestDmParts)
#include "tst_dmparts.moc"
