// The entry forms' placement arithmetic and pick-list split, on tables of layout rows.
#include "FormBuilder.h"

#include <QTest>

using namespace folioman::client;

Q_DECLARE_METATYPE(LeftEdgeRule)

namespace {

LayoutRow row(int dleft, int dtop, int dwidth, int dheight)
{
    LayoutRow r;
    r.gfield = QStringLiteral("f");
    r.dleft = dleft;
    r.dtop = dtop;
    r.dwidth = dwidth;
    r.dheight = dheight;
    return r;
}

} // namespace

class TestFormBuilder : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QList<LayoutRow>>("rows");
        QTest::addColumn<LeftEdgeRule>("rule");
        QTest::addColumn<QList<QRect>>("editors");
        QTest::addColumn<QList<QRect>>("labels");
        QTest::addColumn<int>("bottom");

        QTest::newRow("no rows") << QList<LayoutRow>{} << LeftEdgeRule::A << QList<QRect>{} << QList<QRect>{} << 50;
        const QList<LayoutRow> sameLine{row(0, 0, 300, 25), row(420, -25, 200, 25)};
        QTest::newRow("same line A") << sameLine << LeftEdgeRule::A
                                     << QList<QRect>{QRect(QPoint(120, 50), QPoint(419, 74)), QRect(QPoint(540, 50), QPoint(739, 74))}
                                     << QList<QRect>{QRect(QPoint(-20, 50), QPoint(114, 74)), QRect(QPoint(400, 50), QPoint(534, 74))}
                                     << 75;
        const QList<LayoutRow> negative{row(0, 0, 300, 25), row(-100, -25, 200, 25)};
        QTest::newRow("negative dleft A") << negative << LeftEdgeRule::A
                                          << QList<QRect>{QRect(120, 50, 300, 25), QRect(20, 50, 200, 25)}
                                          << QList<QRect>{QRect(-20, 50, 135, 25), QRect(-120, 50, 135, 25)} << 75;
        QTest::newRow("negative dleft B") << negative << LeftEdgeRule::B
                                          << QList<QRect>{QRect(120, 50, 300, 25), QRect(220, 50, 200, 25)}
                                          << QList<QRect>{QRect(-20, 50, 135, 25), QRect(80, 50, 135, 25)} << 75;
        // x starts at 0: a first row with a step starts at the step, not at the margin + step
        QTest::newRow("first row steps") << QList<LayoutRow>{row(30, 0, 100, 20)} << LeftEdgeRule::A
                                         << QList<QRect>{QRect(30, 50, 100, 20)} << QList<QRect>{QRect(-110, 50, 135, 20)} << 70;
        // the advance uses the following row's height
        QTest::newRow("heights differ") << QList<LayoutRow>{row(0, 0, 100, 20), row(0, 5, 100, 40), row(0, 0, 100, 30)}
                                        << LeftEdgeRule::A
                                        << QList<QRect>{QRect(120, 50, 100, 20), QRect(120, 95, 100, 40), QRect(120, 125, 100, 30)}
                                        << QList<QRect>{QRect(-20, 50, 135, 20), QRect(-20, 95, 135, 40), QRect(-20, 125, 135, 30)}
                                        << 155;
        QTest::newRow("zero dleft B") << QList<LayoutRow>{row(0, 0, 100, 20), row(0, 0, 100, 20)} << LeftEdgeRule::B
                                      << QList<QRect>{QRect(120, 50, 100, 20), QRect(120, 70, 100, 20)}
                                      << QList<QRect>{QRect(-20, 50, 135, 20), QRect(-20, 70, 135, 20)} << 90;
    }

    void placement()
    {
        QFETCH(QList<LayoutRow>, rows);
        QFETCH(LeftEdgeRule, rule);
        QFETCH(QList<QRect>, editors);
        QFETCH(QList<QRect>, labels);
        QFETCH(int, bottom);
        const FormLayout layout = PlaceLayoutRows(rows, rule);
        QCOMPARE(layout.rows.size(), editors.size());
        for (int i = 0; i < editors.size(); ++i) {
            QCOMPARE(layout.rows.at(i).editor, editors.at(i));
            QCOMPARE(layout.rows.at(i).label, labels.at(i));
        }
        QCOMPARE(layout.bottom, bottom);
    }

    void pickList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << "永久;长期;短期" << QStringList{"永久", "长期", "短期"};
        QTest::newRow("blank separates") << "a b;c" << QStringList{"a", "b", "c"};
        QTest::newRow("quoted keeps blanks") << "\"a b\";c" << QStringList{"a b", "c"};
        QTest::newRow("trailing delimiter") << "a;b;" << QStringList{"a", "b", ""};
        QTest::newRow("empty middle") << "a;;b" << QStringList{"a", "", "b"};
        QTest::newRow("leading blanks") << "  x" << QStringList{"x"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void pickList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(SplitPickList(text), items);
    }

    void layoutQueryQuotesTheTable()
    {
        const QString a = LayoutQuery(QStringLiteral("ut'x"), LeftEdgeRule::A);
        QVERIFY2(a.contains(QStringLiteral("WHERE(tablename='ut\\'x')AND(dvisible=1) AND gfield>''")), qPrintable(a));
        QVERIFY(a.contains(QStringLiteral("keylist")));
        const QString b = LayoutQuery(QStringLiteral("utwsjh"), LeftEdgeRule::B);
        QVERIFY(!b.contains(QStringLiteral("keylist")));
        QVERIFY(!b.contains(QStringLiteral("gfield>''")));
        QVERIFY(b.endsWith(QStringLiteral(" Order By dorder")));
    }
};

QTEST_MAIN(TestFormBuilder)
#include "tst_formbuilder.moc"
