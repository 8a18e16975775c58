// Prints what the record writer costs per change: a delta of 1,000 modifies (each checked
// against the values the client loaded) and one of 1,000 inserts through RecordWriter, against
// the same number of plain key-only UPDATE / INSERT statements run in one transaction.
// Run: FOLIOMAN_HOME=$(mktemp -d) build/bin/bench_recordwriter
#include "BenchFigures.h"
#include "Connection.h"
#include "Database.h"
#include "Error.h"
#include "RecordWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace folioman;
using folioman::bench::median;
using data::ChangeKind;
using data::DataPacket;
using data::Delta;
using data::DeltaChange;

namespace {

constexpr int Changes = 1000;
constexpr int Rounds = 5;

// Every row modified: MainTitle and PageNum changed from their loaded values.
Delta modifyDelta(const DataPacket &loaded, int round)
{
    Delta d{loaded.fields, {}};
    const int title = loaded.fieldIndex(QStringLiteral("MainTitle"));
    const int pages = loaded.fieldIndex(QStringLiteral("PageNum"));
    for (const auto &row : loaded.rows) {
        DeltaChange c;
        c.kind = ChangeKind::Modify;
        c.oldValues = row;
        c.newValues = data::Row(loaded.fields.size());
        c.assigned = QList<bool>(loaded.fields.size(), false);
        c.newValues[title] = QStringLiteral("关于档案管理工作的通知 第%1稿").arg(round);
        c.newValues[pages] = round;
        c.assigned[title] = c.assigned[pages] = true;
        d.changes.append(c);
    }
    return d;
}

Delta insertDelta(const QList<data::FieldDef> &fields)
{
    Delta d{fields, {}};
    DataPacket layout{fields, {}};
    for (int i = 0; i < Changes; ++i) {
        DeltaChange c;
        c.kind = ChangeKind::Insert;
        c.newValues = data::Row(fields.size());
        c.assigned = QList<bool>(fields.size(), false);
        const QVariantList values{QStringLiteral("WS-%1").arg(i), QStringLiteral("新增 %1").arg(i), i, QDate(2024, 1, 2)};
        const QStringList names{"ArchiveNo", "MainTitle", "PageNum", "CreateDate"};
        for (int k = 0; k < names.size(); ++k) {
            const int f = layout.fieldIndex(names.at(k));
            c.newValues[f] = values.at(k);
            c.assigned[f] = true;
        }
        d.changes.append(c);
    }
    return d;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        db::startDatabase();
        auto c = mysql::openConnection();
        c->run(QStringLiteral("DROP TABLE IF EXISTS bench_writer"));
        c->run(QStringLiteral("CREATE TABLE bench_writer (row_id INT AUTO_INCREMENT PRIMARY KEY, ArchiveNo VARCHAR(100), "
                              "MainTitle VARCHAR(500), PageNum INT, CreateDate DATE, regDate DATETIME)"));
        c->run(QStringLiteral("INSERT INTO bench_writer (ArchiveNo, MainTitle, PageNum, CreateDate, regDate) "
                              "SELECT CONCAT('WS-2024-', seq), CONCAT('关于档案管理工作的通知 第', seq, '号'), seq % 300, "
                              "'2024-01-01' + INTERVAL (seq % 365) DAY, NOW() FROM seq_1_to_%1")
                   .arg(Changes));

        std::vector<double> writerModify, plainModify, writerInsert, plainInsert;
        QElapsedTimer t;
        for (int r = 0; r < Rounds; ++r) {
            const DataPacket loaded = c->query(QStringLiteral("SELECT * FROM bench_writer WHERE row_id<=%1").arg(Changes));
            const Delta d = modifyDelta(loaded, 2 * r + 1);
            t.start();
            if (mysql::RecordWriter(*c, QStringLiteral("bench_writer")).applyDelta(d) != 0)
                throw Error(QStringLiteral("a modify failed"));
            writerModify.push_back(t.nsecsElapsed() / 1e3 / Changes);

            t.restart();
            {
                mysql::Transaction tr(*c);
                for (const auto &row : loaded.rows)
                    c->run(QStringLiteral("UPDATE bench_writer SET MainTitle=%1,PageNum=%2 WHERE row_id=%3")
                               .arg(c->quote(QStringLiteral("关于档案管理工作的通知 第%1稿").arg(2 * r + 2)))
                               .arg(2 * r + 2)
                               .arg(row.at(0).toInt()));
                tr.commit();
            }
            plainModify.push_back(t.nsecsElapsed() / 1e3 / Changes);

            const Delta ins = insertDelta(loaded.fields);
            t.restart();
            if (mysql::RecordWriter(*c, QStringLiteral("bench_writer")).applyDelta(ins) != 0)
                throw Error(QStringLiteral("an insert failed"));
            writerInsert.push_back(t.nsecsElapsed() / 1e3 / Changes);

            t.restart();
            {
                mysql::Transaction tr(*c);
                for (int i = 0; i < Changes; ++i)
                    c->run(QStringLiteral("INSERT INTO bench_writer (ArchiveNo,MainTitle,PageNum,CreateDate) VALUES (%1,%2,%3,'2024-01-02')")
                               .arg(c->quote(QStringLiteral("WS-%1").arg(i)), c->quote(QStringLiteral("新增 %1").arg(i)))
                               .arg(i));
                tr.commit();
            }
            plainInsert.push_back(t.nsecsElapsed() / 1e3 / Changes);
            c->run(QStringLiteral("DELETE FROM bench_writer WHERE row_id>%1").arg(Changes));
        }
        std::printf("modify, record writer (old values checked): median %.1f us per change (%d changes, %d rounds)\n",
                    median(writerModify), Changes, Rounds);
        std::printf("modify, plain UPDATE by key:                median %.1f us per change\n", median(plainModify));
        std::printf("insert, record writer:                      median %.1f us per change\n", median(writerInsert));
        std::printf("insert, plain INSERT:                       median %.1f us per change\n", median(plainInsert));
        c->run(QStringLiteral("DROP TABLE bench_writer"));
        c.reset();
        db::stopDatabase();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
