#pragma once
// The client dataset: an in-memory table loaded from a data packet, with field objects, a
// current record, bookmarks, Locate, an index by field list, a filter and a change log that
// goes back to the server as a delta.
//
// Events (BeforePost, AfterScroll, a field's OnChange ...) are std::function members, one
// handler each; a handler that throws folioman::Error aborts the operation it precedes (a
// BeforePost that throws leaves the record in edit). Views attach through the Qt signals
// (the data link): DisableControls holds them back and EnableControls sends one reset.
//
// Filter expressions: conditions joined by AND / OR, NOT and parentheses. A condition is
//   field op literal   with op one of = <> < > <= >= LIKE   (LIKE: % any text, _ one character)
//   field IS NULL | field IS NOT NULL
// Literals are 'text' (a quote doubled inside) or numbers; field names may be written [name].
// Texts compare case-sensitively unless filterCaseInsensitive is set.
#include "DataPacket.h"
#include "Delta.h"
#include "FlatRows.h"

#include <QBitArray>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace folioman::data {

class FilterExpr;
class TClientDataSet;

class TField
{
public:
    const QString &fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    const FieldDef &def() const { return m_def; }
    int index() const { return m_index; }
    TClientDataSet *dataSet() const { return m_dataSet; }

    QVariant value() const;            // invalid QVariant = Null
    void setValue(const QVariant &v);  // converted to the field's type; throws when it cannot be
    bool isNull() const;
    void clear();

    QString asString() const;
    void setAsString(const QString &s);
    int asInteger() const;
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    double asFloat() const;
    void setAsFloat(double v) { setValue(v); }
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &v) { setValue(v); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(v); }
    QVariant asVariant() const { return value(); }
    void setAsVariant(const QVariant &v) { setValue(v); }
    QString displayText() const;

    QString displayLabel() const { return m_label.isEmpty() ? m_def.name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool required() const { return m_def.required; }

    std::function<void(TField &)> onChange; // after the value of the current record changed

    // The value converted to this field's type (throws folioman::Error when it cannot be).
    static QVariant convert(const FieldDef &def, const QVariant &v);
    static QString displayTextOf(FieldType type, const QVariant &v);

private:
    friend class TClientDataSet;
    TField(TClientDataSet *ds, const FieldDef &def, int index)
        : m_dataSet(ds), m_def(def), m_index(index), m_readOnly(def.readOnly) {}

    TClientDataSet *m_dataSet;
    FieldDef m_def;
    int m_index;
    QString m_label;
    bool m_visible = true;
    bool m_readOnly;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

class TClientDataSet : public QObject
{
    Q_OBJECT
public:
    using Bookmark = int; // a record's slot; -1 = none. Stays valid until the data is replaced.

    explicit TClientDataSet(QObject *parent = nullptr);
    ~TClientDataSet() override;

    // Data in and out. setData replaces everything and empties the change log.
    void setData(DataPacket packet);
    // The same from rows already flat (packetBytesToFlat): what a big answer is loaded with.
    void setData(QList<FieldDef> fields, FlatRows rows);
    void createDataSet(const QList<FieldDef> &fields); // empty, open
    void appendData(const DataPacket &packet);         // more rows of the same fields
    DataPacket data() const; // current values of all records, in index order
    void close();
    void emptyDataSet(); // removes every record; the change log is emptied too
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    // Packets fetched on demand from a provider: fetch(count) answers the next packet (no rows
    // when there are no more). Used by the grid model's fetchMore and by Last.
    int packetRecords = -1;
    std::function<DataPacket(int count)> fetchPacket;
    bool hasMoreRecords() const { return m_moreRecords && fetchPacket; }
    bool getNextPacket();
    void fetchAll();

    // Fields. The TField objects (and their handlers and labels) live until data with other
    // field names or types is loaded.
    const QList<FieldDef> &fieldDefs() const { return m_defs; }
    int fieldCount() const { return int(m_fields.size()); }
    TField *field(int index) const { return m_fields.at(index).get(); }
    TField *findField(const QString &name) const;
    TField *fieldByName(const QString &name) const; // throws when absent

    // Navigation over the visible records (filter and index applied). RecNo counts from 1.
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_cur + 1; }
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // throws when the record is gone or filtered out

    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = 0);
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = 0)
    {
        return locate(fieldName, QVariantList{value}, options);
    }

    // Editing. Moving off a record in edit or insert posts it first.
    void append();
    void insert();
    void edit(); // on an empty set it appends
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a pending edit

    // Change log
    int changeCount() const { return int(m_log.size()); }
    bool undoLastChange(bool followChange = true);
    void cancelUpdates();
    void mergeChangeLog();
    Delta delta() const;
    // The change log of the current record alone, and forgetting it once the server has it, so
    // that a form saving one record neither resends nor marks as saved its neighbours' edits.
    Delta recordDelta() const;
    void mergeRecordChange();

    // Index: "a;b" sorts ascending by a then b; a name followed by " DESC" sorts descending.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return m_indexFields; }
    void addIndex(const QString &name, const QString &fields, const QString &descFields = {});
    void deleteIndex(const QString &name);
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }

    // Filter
    void setFilter(const QString &expression); // throws on a malformed expression
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    bool filterCaseInsensitive = false;
    std::function<bool(TClientDataSet &)> onFilterRecord; // sees each record as current
    void refilter();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    std::function<void(TClientDataSet &)> beforePost;
    std::function<void(TClientDataSet &)> afterPost;
    std::function<void(TClientDataSet &)> beforeDelete;
    std::function<void(TClientDataSet &)> afterDelete;
    std::function<void(TClientDataSet &)> afterScroll;
    std::function<void(TClientDataSet &)> onNewRecord;

    // Read access for views: the values of the visible record at `row` (0-based), the edit
    // buffer when that row is being edited. Does not move the current record.
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    int currentRow() const { return m_cur; }

signals:
    void dataSetReset();              // open, close, sort, filter, undo: anything wholesale
    // Visible rows added (append, insert, more rows), gone (delete, cancelled insert, a posted
    // record the filter drops) or moved (a posted record takes another place in the index
    // order). Each "about to" comes before the rows change, so that item models can follow.
    void rowsAboutToBeInserted(int first, int count);
    void rowsInserted(int first, int count);
    void rowsAboutToBeRemoved(int first, int count);
    void rowsRemoved(int first, int count);
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    void rowChanged(int row);         // values of a visible row changed
    void currentRowChanged(int row);  // the current record moved
    void stateChanged();
    // Sent first thing in post(), before the required check and beforePost, so that data-aware
    // controls write their pending edits into the record (connect directly).
    void updateRecord();

private:
    friend class TField;
    enum RecStatus : quint8 { Unchanged, Inserted, Modified };
    // A record: loaded values live in m_flat; what editing adds (its own values, the loaded
    // ones it was changed from, the fields an insert set) lives in m_extras, for the few records
    // that have any.
    struct Rec
    {
        qint32 flat = -1;             // its row in m_flat; -1 for a record entered here
        qint32 extra = -1;            // its entry in m_extras, once it has one
        RecStatus status = Unchanged;
        bool deleted = false;
        bool dead = false;            // inserted and then removed, or cancelled
    };
    struct RecExtra
    {
        Row values;                   // the record's values, once they are not its flat row's
        bool ownValues = false;
        Row original;                 // loaded values, kept once the record was modified
        QBitArray assigned;           // inserted records: fields that were set
    };
    struct LogEntry
    {
        int rec;
        ChangeKind kind;
        Row valuesBefore;
        QBitArray assignedBefore;
        RecStatus statusBefore;
    };
    struct IndexDef
    {
        QString name;
        QList<int> fields;
        QList<bool> descending;
    };

    void open(QList<FieldDef> fields);
    void requireActive() const;
    void requireBrowse(const char *what) const;
    QVariant currentValue(int field) const;
    QVariant recValue(int rec, int field) const;
    Row recValues(int rec) const;
    bool flatText(int rec, int field, std::u16string_view &text) const; // a loaded text, in place
    void setRecValues(int rec, Row values);
    RecExtra &extraOf(int rec);
    const Row &recOriginal(int rec) const;
    const QBitArray &recAssigned(int rec) const;
    void clearRecords();
    void setFieldValue(int field, const QVariant &v);
    void startInsert(int at);
    void rebuildView();
    bool passesFilter(int rec);
    bool lessByIndex(int a, int b) const;
    void sortByIndex(QList<int> &recs) const; // by the active index, stable
    int sortedPosition(int rec) const;
    void applyIndex(const IndexDef &index);
    IndexDef parseIndex(const QString &name, const QString &fields, const QString &descFields) const;
    void moveTo(int row, bool notify = true);
    void scrolled();
    void setState(DataSetState s);
    void notifyReset();
    void notifyRow(int row);
    Delta deltaOf(int onlyRec) const;
    // Change the visible rows inside the pair of signals that tell views of it, and set the
    // current row before the second, so that views following the dataset find it in place.
    void insertRows(int first, const QList<int> &recs, int current);
    void removeCurrentRow();
    void moveCurrentRow(int to);
    void addLog(int rec, ChangeKind kind, const Row &before,
                const QBitArray &assignedBefore, RecStatus statusBefore);

    QList<FieldDef> m_defs;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<Rec> m_records;
    std::vector<RecExtra> m_extras;
    FlatRows m_flat;
    QList<int> m_view;          // visible record slots in index order
    std::vector<LogEntry> m_log;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    Row m_editBuf;
    QBitArray m_editAssigned;
    int m_editRec = -1;
    bool m_moreRecords = false;

    QList<IndexDef> m_indexes;
    IndexDef m_activeIndex;
    QString m_indexFields;
    QString m_indexName;

    QString m_filterText;
    std::shared_ptr<FilterExpr> m_filterExpr;
    bool m_filtered = false;
    int m_filterRec = -1; // record shown to onFilterRecord while the filter runs

    int m_disabled = 0;
    bool m_pendingReset = false;
};

} // namespace folioman::data
