#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The record of every tag that issuing writes: which number went to which tag
// (by its TID), in which series, at which station and when, and how it ended.
// A number is reserved in one transaction before it is written, so a crash
// leaves a pending record, never a written tag without one; no number and no
// TID is held by two records that are not released.
//
// Kept in SQLite (a file, in WAL mode) or, for several stations sharing one
// range, in PostgreSQL. Both go through Qt SQL, so one set of statements
// serves both and the drivers come with Qt.
class IssuingJournal {
  public:
    // Pending: reserved, the write not known to have happened. Written: the tag
    // was read back with the number. Uncertain: a pending record that could not
    // be settled; its number is never used again. Released: the tag was read
    // back without the number, which may then be reserved again.
    enum class Outcome { Pending, Written, Uncertain, Released };

    struct Series {
        qint64 id = 0;
        QString start;
        QString step;
        bool reverse = false; // the step is added to the number little-endian
    };

    struct Record {
        qint64 id = 0;
        qint64 series = 0;
        QString epc;
        QString tid;
        QString station;
        QString time; // UTC, ISO 8601
        Outcome outcome = Outcome::Pending;
    };

    enum class Status { Ok, Conflict, Failed };
    struct Reservation {
        Status status = Status::Failed;
        Record record;
    };

    struct Check {
        QStringList problems; // numbers or TIDs held twice
        int pending = 0;
        int uncertain = 0;
    };

    IssuingJournal();
    ~IssuingJournal();
    IssuingJournal(const IssuingJournal&) = delete;
    IssuingJournal& operator=(const IssuingJournal&) = delete;

    // journal.sqlite in the user's data folder, shared by the window and the tool.
    static QString defaultLocation();
    // Empty: the default file; a file path or sqlite:PATH; postgresql://user:password@host:port/db.
    // Creates the tables when they are missing.
    bool open(const QString& location);
    bool isOpen() const { return db_.isOpen(); }
    const QString& errorText() const { return error_; }
    // The open database, for records kept beside the journal's own tables.
    const QSqlDatabase& database() const { return db_; }

    // The series of the last record reserved, or the last series opened.
    std::optional<Series> lastSeries();
    // The series with this start, step and direction, created when new. The
    // step must be one the number arithmetic can add.
    std::optional<Series> openSeries(const QString& start, const QString& step, bool reverse);
    // The number after the series' last one not released (its start when none).
    std::optional<QString> nextNumber(const Series& series);
    // The record that holds this TID, released ones left aside.
    std::optional<Record> findTid(const QString& tid);
    // Reserves the series' next number for the tag, in one transaction that
    // other stations wait for. Conflict: the number or the TID is already
    // held by another record.
    Reservation reserve(const Series& series, const QString& tid, const QString& station);
    bool resolve(qint64 id, Outcome outcome);

    QList<Record> pending(const QString& station);
    // The last `count` records, oldest first; every record when count <= 0.
    QList<Record> records(int count = 0);
    Check check();
    // The records as CSV with a header line.
    static QString csv(const QList<Record>& records);

    // The time of new records; tests put a fixed one in.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  private:
    bool createTables();
    bool exec(const QString& statement);
    bool fail(const QString& what, const QString& reason);
    bool begin();
    void rollback();
    std::optional<QString> nextNumberLocked(const Series& series);

    QString connection_;
    QSqlDatabase db_;
    bool postgres_ = false;
    QString error_;
};

QString outcomeName(IssuingJournal::Outcome outcome);
