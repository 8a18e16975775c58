#include "Connection.h"
#include "Database.h"
#include "EmbeddedServer.h"
#include "Password.h"
#include "Paths.h"
#include "SqlError.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace folioman::kit;

using namespace folioman;
using namespace folioman::mysql;

class TestDatabase : public QObject
{
    Q_OBJECT
    std::unique_ptr<Connection> c;

    qint64 count(const QString &sql) { return c->query(sql).rows.value(0).value(0).toLongLong(); }
    QString text(const QString &sql) { return c->query(sql).rows.value(0).value(0).toString(); }

    unsigned failureNumber(const QString &sql)
    {
        try {
            c->execute(sql);
        } catch (const SqlError &e) {
            return e.number();
        }
        return 0;
    }

    // The collect statement of the record screens.
    QString collect(const QString &table, qint64 rowId, const QString &account)
    {
        return QString(" INSERT INTO dbusingdetail(ArchiveNo,typicalfield,srowid,tablename,accid) SELECT ArchiveNo,"
                       "concat_ws(\"|\",ArchiveNo,MainTitle),row_id,%1,%2 FROM   %3 WHERE  row_id=%4 AND   EntityStatus =0 ")
            .arg(c->quote(table), c->quote(account), table)
            .arg(rowId);
    }

    qint64 addRecord(const QString &table, const QString &title, int entityStatus = 0)
    {
        return qint64(c->executeCounted(QString("INSERT INTO %1 (ArchiveNo, MainTitle, EntityStatus) VALUES (%2, %3, %4)")
                                            .arg(Connection::identifier(table), c->quote("A-" + title), c->quote(title))
                                            .arg(entityStatus))
                          .lastInsertId);
    }

private slots:
    void initTestCase()
    {
        QElapsedTimer t;
        t.start();
        QVERIFY(!QDir(test::stateDir() + "/data").exists());
        QVERIFY(db::startDatabase());
        qInfo("first start on an empty folder: %lld ms", t.elapsed());
        QVERIFY(!db::startDatabase()); // same process, same folder: nothing more to do
        c = openConnection();
    }

    void cleanupTestCase()
    {
        c.reset();
        db::stopDatabase();
    }

    // A cluster that requires primary keys takes every table of an install.
    void everyTableHasPrimaryKey()
    {
        QCOMPARE(db::tablesWithoutPrimaryKey(*c), QStringList());
        QVERIFY(count("SELECT count(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='folioman'") > 10);
    }

    // A database of an earlier install whose log and level list had no primary key gets them
    // at the next start, with its rows, and SELECT * still answers the columns it did.
    void missingPrimaryKeysAreAddedAtStart()
    {
        c->run("ALTER TABLE dbloginlog DROP PRIMARY KEY, DROP COLUMN log_id");
        c->run("ALTER TABLE dbchildlist DROP PRIMARY KEY");
        c->execute("INSERT INTO dbloginlog (id, user, eventlog) VALUES ('old', 'admin', '旧行'), ('old', 'admin', '旧行')");
        QCOMPARE(db::tablesWithoutPrimaryKey(*c), QStringList({"dbchildlist", "dbloginlog"}));
        const int columns = int(c->query("SELECT * FROM dbloginlog LIMIT 1").fields.size());
        const qint64 levels = count("SELECT count(*) FROM dbchildlist");
        c.reset();
        db::stopDatabase();
        QVERIFY(!db::startDatabase());
        c = openConnection();
        QCOMPARE(db::tablesWithoutPrimaryKey(*c), QStringList());
        QCOMPARE(count("SELECT count(*) FROM dbloginlog WHERE id='old' AND eventlog='旧行'"), 2);
        QCOMPARE(count("SELECT count(DISTINCT log_id) FROM dbloginlog WHERE id='old'"), 2);
        QCOMPARE(int(c->query("SELECT * FROM dbloginlog LIMIT 1").fields.size()), columns);
        QCOMPARE(count("SELECT count(*) FROM dbchildlist"), levels);
    }

    // A registration table of an earlier install gets the account column and its index at the
    // next start, and keeps its rows.
    void missingColumnsAreAddedAtStart()
    {
        c->run("ALTER TABLE dbusingregist DROP KEY ix_status_accid, DROP COLUMN accid");
        c->execute("INSERT INTO dbusingregist (status, oper) VALUES (0, '旧')");
        const qint64 rows = count("SELECT count(*) FROM dbusingregist");
        c.reset();
        db::stopDatabase();
        QVERIFY(!db::startDatabase());
        c = openConnection();
        QCOMPARE(count("SELECT count(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='folioman' "
                       "AND TABLE_NAME='dbusingregist' AND COLUMN_NAME='accid'"), 1);
        QCOMPARE(count("SELECT count(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA='folioman' "
                       "AND TABLE_NAME='dbusingregist' AND INDEX_NAME='ix_status_accid'"), 2);
        QCOMPARE(count("SELECT count(*) FROM dbusingregist"), rows);
        QCOMPARE(count("SELECT count(*) FROM dbusingregist WHERE oper='旧' AND accid=''"), 1);
        // A second start finds nothing to add.
        c.reset();
        db::stopDatabase();
        QVERIFY(!db::startDatabase());
        c = openConnection();
        QCOMPARE(count("SELECT count(*) FROM dbusingregist"), rows);
    }

    // An earlier install's status procedures are replaced at the next start: a loan then checks
    // that its records are in store.
    void proceduresAreReplacedAtStart()
    {
        c->run("DROP PROCEDURE setEntityStatus");
        c->run("CREATE PROCEDURE setEntityStatus(IN regId INT, IN newStatus INT) BEGIN END");
        c.reset();
        db::stopDatabase();
        QVERIFY(!db::startDatabase());
        c = openConnection();
        const qint64 lent = addRecord("utwsjh", "已借", 1);
        const qint64 reg = qint64(c->executeCounted("INSERT INTO dbusingregist (UsingType) VALUES (1)").lastInsertId);
        c->execute(QString("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES "
                           "('utwsjh', %1, 'admin', %2, 1)").arg(lent).arg(reg));
        QCOMPARE(failureNumber(QString("call setEntityStatus(%1,1)").arg(reg)), 1644u);
        // The later cases count the lent records of utwsjh.
        c->execute(QString("DELETE FROM utwsjh WHERE row_id=%1").arg(lent));
        c->execute(QString("DELETE FROM dbusingdetail WHERE regrowid=%1").arg(reg));
        QCOMPARE(count("SELECT count(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA='folioman' AND "
                       "ROUTINE_NAME IN ('setRegistrationStatus','setEntityStatus','setDocStatus','createArchiveLevel','addCategory')"),
                 qint64(5));
    }

    // A start from a worker thread that then ends keeps the server: it ends with the process,
    // not with the thread that happened to start it.
    void startedFromAThreadThatEnds()
    {
        c.reset();
        db::stopDatabase();
        QThread *starter = QThread::create([] { db::startDatabase(); });
        starter->start();
        QVERIFY(starter->wait(120000));
        delete starter;
        const qint64 server = mysql::EmbeddedServer::processId();
        QVERIFY(server > 0);
        QTest::qWait(1500); // a stop request would have arrived by now
        QCOMPARE(::kill(pid_t(server), 0), 0);
        c = openConnection();
        QCOMPARE(count("SELECT count(*) FROM dboper WHERE user_name='admin'"), 1);
    }

    // Two processes one after the other on one state folder: the first installs, the second
    // finds the database and the row the first one wrote.
    void secondStartReusesFolder()
    {
        const QString home = test::stateDir() + "/second";
        QVERIFY(QDir().mkpath(home));
        auto runStarter = [&](const QStringList &args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("FOLIOMAN_HOME", home);
            p.setProcessEnvironment(env);
            p.start(win::programPath("tst_database_starter"), args);
            if (!p.waitForFinished(240000) || p.exitCode() != 0)
                return QString("failed: ") + QString::fromUtf8(p.readAllStandardError());
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(runStarter({"write"}), QString("installed=1 rows=1"));
        QVERIFY(QFile::exists(home + "/data/folioman.installed"));
        QCOMPARE(runStarter({}), QString("installed=0 rows=1"));
        QCOMPARE(runStarter({"write"}), QString("installed=0 rows=2"));
    }

    void tablesAndProcedures()
    {
        const QStringList tables{"dbclasslist", "dbtableinfo", "dbchildlist", "dbugridinterface", "dbfrtemplate",
                                 "sdictionary", "dbsysvalue", "dboper", "dbrole", "dbloginlog", "dbusingperson",
                                 "dbusingregist", "dbusingdetail", "dbarchivedetail", "utwsjh", "wsdj"};
        for (const QString &t : tables)
            QVERIFY2(count("SELECT count(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='folioman' AND TABLE_NAME="
                           + c->quote(t)) == 1,
                     qPrintable(t));
        QCOMPARE(count("SELECT count(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA='folioman' AND "
                       "ROUTINE_NAME IN ('setEntityStatus','setDocStatus')"),
                 2);
        QCOMPARE(c->query("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                          "WHERE TABLE_SCHEMA='folioman' AND TABLE_NAME='dbusingdetail' AND INDEX_NAME='ux_basket'")
                     .rows.at(0).at(0).toString(),
                 QString("tablename,srowid,accid,regrowid,status"));
        QCOMPARE(text("SELECT @@character_set_database"), QString("utf8mb4"));
        // An entity table's key reaches the packet as an auto-increment key.
        const auto p = c->query("SELECT * FROM utwsjh LIMIT 0");
        QVERIFY(p.fields.at(p.fieldIndex("row_id")).key && p.fields.at(p.fieldIndex("row_id")).autoInc);
    }

    void administrator()
    {
        const auto p = c->query("SELECT user_pw, user_able, user_oper FROM dboper WHERE user_name='admin'");
        QCOMPARE(p.rows.size(), 1);
        const QString stored = p.rows.at(0).at(0).toString();
        QVERIFY2(stored.startsWith("$y$"), qPrintable(stored));
        QCOMPARE(kit::checkPassword("908172", stored), kit::PasswordCheck::Match);
        QCOMPARE(kit::checkPassword("908171", stored), kit::PasswordCheck::Mismatch);
        QCOMPARE(p.rows.at(0).at(1).toInt() & 1, 1);
        // Account names are unique.
        QCOMPARE(failureNumber("INSERT INTO dboper (user_name) VALUES ('admin')"), 1062u);
        QCOMPARE(failureNumber("INSERT INTO dboper (user_name) VALUES ('ADMIN')"), 1062u);
    }

    void content()
    {
        QCOMPARE(text("SELECT ini_value FROM dbSysvalue WHERE ini_desc='档案实体状态'"), QString("默认入库"));
        QCOMPARE(count("SELECT count(*) FROM dbSysvalue WHERE ini_desc IN ('系统名称','企业名称','全宗号')"), 3);
        for (const char *list : {"Retention", "Security", "FileStatus", "UsingPurpose"})
            QVERIFY2(count(QString("SELECT count(*) FROM sdictionary WHERE gfield='%1' AND cvalue>''").arg(list)) == 1, list);
        QCOMPARE(count("SELECT count(*) FROM dbrole WHERE permits = POW(2, seqno)"), count("SELECT count(*) FROM dbrole"));
        QVERIFY(count("SELECT count(*) FROM dbrole") >= 2);
        QCOMPARE(text("SELECT name FROM dbfrtemplate WHERE row_id=137"), QString("调卷单"));

        // Categories: numbered 0.. in row order, each with its bit.
        const auto cats = c->query("SELECT tablename, class_index, bitIndex FROM dbclasslist ORDER BY row_id");
        QCOMPARE(cats.rows.size(), 3);
        for (int i = 0; i < cats.rows.size(); ++i) {
            QCOMPARE(cats.rows.at(i).at(1).toInt(), i);
            QCOMPARE(cats.rows.at(i).at(2).toLongLong(), qint64(1) << i);
        }
        QCOMPARE(count("SELECT doctype FROM dbtableinfo WHERE tablename='wsdj'"), 1);
        QCOMPARE(count("SELECT doctype FROM dbtableinfo WHERE tablename='utwsjh'"), 0);
        // The two-level category: volume level -> document level, both laid out.
        const QString top = cats.rows.at(2).at(0).toString();
        const QString child = text("SELECT childtable FROM dbchildlist WHERE tablename=" + c->quote(top));
        QVERIFY(!child.isEmpty());
        QCOMPARE(text("SELECT class_desc FROM dbclasslist WHERE tablename=" + c->quote(top)), QString("传统文书档案"));
        for (const QString &t : {top, child, QString("utwsjh"), QString("wsdj")}) {
            QVERIFY2(count("SELECT count(*) FROM dbtableinfo WHERE tablename=" + c->quote(t)) == 1, qPrintable(t));
            QVERIFY2(count("SELECT count(*) FROM dbugridinterface WHERE tablename=" + c->quote(t)) >= 10, qPrintable(t));
            // every laid-out field is a column of its table
            QCOMPARE(count("SELECT count(*) FROM dbugridinterface g LEFT JOIN information_schema.COLUMNS k ON "
                           "k.TABLE_SCHEMA='folioman' AND k.TABLE_NAME=g.tablename AND k.COLUMN_NAME=g.gfield "
                           "WHERE g.tablename=" + c->quote(t) + " AND k.COLUMN_NAME IS NULL"),
                     0);
        }
        // The basic fields of the templates.
        for (const char *f : {"DocNo", "MainTitle", "SbtWord", "WarehouseID", "SerialNo", "FilingYear", "FondsNo",
                              "CatalogNo", "CategoryNo", "Retention", "ArchiveNo", "PieceNo", "PageNum", "EntityStatus",
                              "archiving", "combine", "permits", "isdelete", "pid", "oper", "Security"})
            QVERIFY2(count(QString("SELECT count(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='folioman' AND "
                                   "TABLE_NAME='%1' AND COLUMN_NAME='%2'").arg(child, f)) == 1, f);
    }

    void basket()
    {
        const qint64 rec = addRecord("utwsjh", "收藏");
        const qint64 out = addRecord("utwsjh", "借出", 1);
        QCOMPARE(c->execute(collect("utwsjh", rec, "admin")), qint64(1));
        QCOMPARE(failureNumber(collect("utwsjh", rec, "admin")), 1062u);
        QCOMPARE(c->execute(collect("utwsjh", rec, "other")), qint64(1)); // another user's basket
        QCOMPARE(c->execute(collect("utwsjh", out, "admin")), qint64(0)); // only records in the storeroom
        // The same record may sit in the return basket at the same time.
        QCOMPARE(c->execute(QString("INSERT INTO dbusingdetail (tablename, srowid, accid, status) VALUES ('utwsjh', %1, 'admin', 1)").arg(rec)),
                 qint64(1));
        // Once the basket row belongs to a registration the record can be collected again.
        QCOMPARE(c->execute(QString("UPDATE dbusingdetail SET regrowid=99 WHERE srowid=%1 AND status=0 AND accid='admin'").arg(rec)), qint64(1));
        QCOMPARE(c->execute(collect("utwsjh", rec, "admin")), qint64(1));
        const auto row = c->query(QString("SELECT regrowid, status, typicalfield FROM dbusingdetail WHERE srowid=%1 AND "
                                          "accid='admin' AND regrowid=-1 AND status=0").arg(rec));
        QCOMPARE(row.rows.size(), 1);
        QCOMPARE(row.rows.at(0).at(2).toString(), QString("A-收藏|收藏"));
        c->execute("INSERT INTO dbusingregist (LendUser) VALUES ('张三')");
        QCOMPARE(count("SELECT status FROM dbusingregist WHERE LendUser='张三'"), -1);
        QVERIFY(c->query("SELECT regDate FROM dbusingregist WHERE LendUser='张三'").rows.at(0).at(0).toDateTime().isValid());
    }

    void registrationStatus()
    {
        const QString doc = text("SELECT childtable FROM dbchildlist LIMIT 1");
        const qint64 a = addRecord("utwsjh", "一");
        const qint64 b = addRecord(doc, "二");
        const qint64 other = addRecord("utwsjh", "三");
        const qint64 sameIdElsewhere = addRecord(doc, "四"); // a document row outside the registration
        const qint64 reg = qint64(c->executeCounted("INSERT INTO dbusingregist (UsingType, oper) VALUES (1, '系统管理员')").lastInsertId);
        c->execute(QString("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES "
                           "('utwsjh', %1, 'admin', %3, 1), (%4, %2, 'admin', %3, 1), ('utwsjh', %5, 'admin', -1, 0),"
                           "('dboper', 1, 'admin', %3, 1)")
                       .arg(a).arg(b).arg(reg).arg(c->quote(doc)).arg(other));
        c->execute(QString("call setEntityStatus(%1,1)").arg(reg));
        QCOMPARE(count(QString("SELECT EntityStatus FROM utwsjh WHERE row_id=%1").arg(a)), 1);
        QCOMPARE(count(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(doc).arg(b)), 1);
        QCOMPARE(count(QString("SELECT EntityStatus FROM utwsjh WHERE row_id=%1").arg(other)), 0);
        QCOMPARE(count(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(doc).arg(sameIdElsewhere)), 0);
        QCOMPARE(count("SELECT count(*) FROM utwsjh WHERE EntityStatus=1"), 2); // a, and the one added as lent
        c->execute(QString("call setDocStatus(%1,0)").arg(reg));
        QCOMPARE(count(QString("SELECT EntityStatus FROM utwsjh WHERE row_id=%1").arg(a)), 0);
        QCOMPARE(count(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(doc).arg(b)), 0);
    }

    // A loan takes only records in store; a volume's documents go with it and come back with
    // it, except one that is out on a loan of its own.
    void loanChecksTheRecordsAndTakesTheVolumesDocuments()
    {
        const auto level = c->query("SELECT tablename, childtable FROM dbchildlist LIMIT 1");
        const QString volumes = level.rows.value(0).value(0).toString();
        const QString docs = level.rows.value(0).value(1).toString();
        QVERIFY(!volumes.isEmpty() && !docs.isEmpty());
        const qint64 vol = addRecord(volumes, "卷");
        qint64 d[3];
        for (qint64 &doc : d) {
            doc = addRecord(docs, "件");
            c->execute(QString("UPDATE %1 SET pid=%2 WHERE row_id=%3").arg(docs).arg(vol).arg(doc));
        }
        auto loan = [&](const QString &table, qint64 rec) {
            const qint64 reg = qint64(c->executeCounted("INSERT INTO dbusingregist (UsingType, status) VALUES (1, 1)").lastInsertId);
            c->execute(QString("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%1, %2, 'admin', %3, 1)")
                           .arg(c->quote(table)).arg(rec).arg(reg));
            return reg;
        };
        const qint64 own = loan(docs, d[0]);
        c->execute(QString("call setEntityStatus(%1,1)").arg(own));
        const qint64 withVolume = loan(volumes, vol);
        c->execute(QString("call setEntityStatus(%1,1)").arg(withVolume));
        QCOMPARE(count(QString("SELECT count(*) FROM %1 WHERE pid=%2 AND EntityStatus=1").arg(docs).arg(vol)), qint64(3));
        // Lending the lent volume again fails.
        const qint64 again = loan(volumes, vol);
        QVERIFY(failureNumber(QString("call setEntityStatus(%1,1)").arg(again)) != 0);
        // The return of the volume closes its own row only; the document's own loan is still open.
        c->execute(QString("UPDATE dbusingdetail SET status=0 WHERE regrowid IN (%1,%2)").arg(withVolume).arg(again));
        c->execute(QString("call setDocStatus(%1,0)").arg(withVolume));
        QCOMPARE(count(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(volumes).arg(vol)), qint64(0));
        QCOMPARE(count(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(docs).arg(d[0])), qint64(1));
        QCOMPARE(count(QString("SELECT count(*) FROM %1 WHERE pid=%2 AND EntityStatus=0").arg(docs).arg(vol)), qint64(2));
        // A stale return of the document itself leaves it lent while its loan is open.
        const qint64 stale = qint64(c->executeCounted("INSERT INTO dbusingregist (UsingType, status) VALUES (0, -2)").lastInsertId);
        c->execute(QString("INSERT INTO dbusingdetail (tablename, srowid, accid, regrowid, status) VALUES (%1, %2, 'other', %3, 0)")
                       .arg(c->quote(docs)).arg(d[0]).arg(stale));
        c->execute(QString("call setDocStatus(%1,0)").arg(stale));
        QCOMPARE(count(QString("SELECT EntityStatus FROM %1 WHERE row_id=%2").arg(docs).arg(d[0])), qint64(1));
    }

    void archiveLogDefaults()
    {
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        c->execute("INSERT INTO dbarchivedetail(srowid,typicalfield,tablename,targettable,oper) VALUES (1,'x','wsdj','utwsjh','a')");
        const QDateTime at = c->query("SELECT regDate FROM dbarchivedetail").rows.at(0).at(0).toDateTime();
        QVERIFY2(at >= before && at <= QDateTime::currentDateTime().addSecs(2), qPrintable(at.toString()));
    }

    void unicodeOutsideGbk()
    {
        const QString title = QString::fromUtf8("\xf0\xa0\x80\x80 档案 \xf0\xaa\x9a\xb2 😀");
        const qint64 id = addRecord("wsdj", title);
        QCOMPARE(text(QString("SELECT MainTitle FROM wsdj WHERE row_id=%1").arg(id)), title);
        QCOMPARE(count("SELECT count(*) FROM wsdj WHERE MainTitle=" + c->quote(title)), 1);
    }

    void templates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("levels");
        QTest::newRow("one level") << "template-1level.sql" << "人事档案" << 1;
        QTest::newRow("three levels") << "template-3level.sql" << "科技档案" << 3;
        QTest::newRow("no name") << "template-2level.sql" << "" << 2;
        QTest::newRow("quote in name") << "template-1level.sql" << "O'Neil\\档案" << 1;
    }
    void templates()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(int, levels);
        const qint64 before = count("SELECT count(*) FROM dbclasslist");
        db::applyCategoryTemplate(*c, db::sqlScript(file), name);
        const auto cat = c->query("SELECT tablename, class_desc, class_index, bitIndex FROM dbclasslist ORDER BY row_id DESC LIMIT 1");
        QCOMPARE(cat.rows.at(0).at(1).toString(), name.isEmpty() ? QString("新档案类目") : name);
        QCOMPARE(cat.rows.at(0).at(2).toLongLong(), before);
        QCOMPARE(cat.rows.at(0).at(3).toLongLong(), qint64(1) << before);
        QString t = cat.rows.at(0).at(0).toString();
        for (int level = 1; level <= levels; ++level) {
            QVERIFY2(count("SELECT count(*) FROM dbtableinfo WHERE tablename=" + c->quote(t)) == 1, qPrintable(t));
            addRecord(t, "x"); // the table exists with the basic fields
            const QString next = text("SELECT childtable FROM dbchildlist WHERE tablename=" + c->quote(t));
            QCOMPARE(next.isEmpty(), level == levels);
            t = next;
        }
        QVERIFY(!c->query("SELECT @tabletitle").rows.at(0).at(0).isValid());
    }

    void shortTemplateWithName()
    {
        const qint64 before = count("SELECT count(*) FROM dbclasslist");
        QVERIFY_THROWS_EXCEPTION(Error, db::applyCategoryTemplate(*c, "-- a\n-- b\nCALL addCategory('zz', 'x', 1, @k);\n", "名"));
        QCOMPARE(count("SELECT count(*) FROM dbclasslist"), before);
    }
};

FOLIOMAN_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
