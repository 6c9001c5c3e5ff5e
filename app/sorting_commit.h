// The rewrite of one symbols.sel as a commit with a rollback journal (the sorting backup, journal.h),
// in the manner of a database's pager: the file is opened and a hot journal that an interrupted
// run left beside it is rolled back (or kept aside); then the commit makes the journal, writes the
// file in place and removes the journal, in the six steps docs/reliability.md numbers:
//
//   1. the records are read, and the file size limit is compared with what the commit will write;
//   2. the records as read go to a new journal, while their digest is taken and the order is worked
//      out beside it (trace mode's selection, whose table may take hours, comes before it, while
//      no signal is held);
//   3. the records are put in order, and the journal gets its trailer and goes to the disk, its
//      name with it (the folder's flush);
//   4. the checks before the write (file_identity.h);
//   5. the one in-place write of the records in order, and the file's flush;
//   6. the journal's removal.
//
// A failure up to step 5 removes the journal and leaves the file as it was; from step 5 on the
// journal stays for the next run. Each step is a function of its own, called once, in that order.
// A list whose records are in order already leaves step 1 without any of the others: no journal,
// no write, no flush, and its modification time stays.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "file_identity.h"
#include "journal.h"
#include "platform/sys.h"
#include "symbol_record.h"
#include "utils/file_hdd.h"

// What the run's mode decides in a commit: how the records come into memory, and how they are put in
// order.
class RecordsInMemory {
public:
    // Step 1: reads count records from the file's position, right behind its header, and returns
    // them as read.
    virtual const SymbolList& Read(Utils::FileHdd& file, std::uint32_t count) = 0;
    // Before step 2: takes what the order needs that can fail for want of memory, and returns the
    // part of the ordering that only reads the records and calls the system for nothing; for a
    // long list it runs on another thread while step 2 writes them, for a short one Order runs it
    // first. Empty when there is no such part.
    virtual std::function<void()> BeginOrder() = 0;
    // Step 3: puts the records read in order and returns the list that holds them so.
    virtual const SymbolList& Order() = 0;
    // Whether Order keeps a copy of the records as read, and so may come before the journal: trace
    // mode's selection, whose table may take hours, is over then before any signal is held back.
    virtual bool OrdersAside() const = 0;
    // The records as read: what Read returned, or once an Order that orders aside is done, its copy.
    virtual const SymbolList& AsRead() const = 0;
    // Instead of step 3 for records in order already: what the mode shows of their ordering.
    virtual void ShowOrder() = 0;

protected:
    ~RecordsInMemory() = default;
};

class SortingCommit {
public:
    // Opens path through the run's file object, sharing it only with readers, reads its size and
    // identifies it (file_identity.h); then judges a backup found beside it and gives the verdict
    // its answer: a file the interrupted write left whole keeps what it holds, a torn one gets its
    // records as read back; a backup that was never finished, or whose file another program has
    // changed since, is kept aside under a name that says so and the run stops with a box naming
    // it. Throws the refusal or the failed call's text.
    SortingCommit(Utils::FileHdd& file, const std::string& path);
    // Before step 5, removes the journal this commit made.
    ~SortingCommit();
    SortingCommit(const SortingCommit&) = delete;
    SortingCommit& operator=(const SortingCommit&) = delete;

    // The size as read right after the open, which the records are counted from.
    std::uint32_t FileSize() const { return size_; }

    // Runs the six steps, once; returns the bytes the write wrote, or those of a list in order
    // already, which stay as they are. Throws the refusal or the failed call's text.
    std::uint32_t Commit(RecordsInMemory& records);

private:
    // Where the commit stands; the journal's fate on a failure follows from it.
    enum class State : std::uint8_t {
        Opened,           // nothing of the commit is on the disk
        JournalBegun,     // step 2 done: a failure removes the journal
        JournalFinished,  // step 3 done: a failure still removes it, the file being untouched
        JournalHot,       // step 5 begun: the journal is the way back; it stays whatever happens
        Committed,        // step 6 done
        LeftInOrder,      // the records were in order: nothing written, the file closed after step 1
    };

    void RollBackHotJournals();
    void RollBackHotJournal(const BackupNames& names);
    const SymbolList& ReadRecords(RecordsInMemory& records);
    std::uint32_t LeaveInOrder(RecordsInMemory& records, const SymbolList& read);
    void RefuseBeyondFileSizeLimit(const SymbolList& read) const;
    void BeginJournal(const SymbolList& read);
    void JournalBesideOrder(const SymbolList& read, const std::function<void()>& ordering);
    void FinishJournal(const SymbolList& sorted);
    void CheckBeforeTheWrite();
    std::uint32_t WriteInPlace(const SymbolList& sorted);
    void RemoveJournal(const SymbolList& sorted);
    void DiscardJournal() noexcept;

    Utils::FileHdd& file_;
    std::uint32_t size_ = 0;
    FileIdentity identity_;
    State state_ = State::Opened;
    // While the journal lives, no signal that can be held back ends the run, so that only what
    // nothing can hold (SIGKILL, a power cut) leaves a hot journal behind.
    std::optional<Sys::SignalsHeld> held_;
    Utils::FileHdd journal_;
};

// What a preview learns of a symbols.sel.
struct SymbolFileOrder {
    std::uint32_t recordCount = 0;
    bool inOrder = true;  // a sort would leave every record where it is
};

// Opens path for reading alone, sharing it with readers and writers so that it keeps no run out,
// refuses what a run refuses (file_identity.h), reads the records and tells whether they stand in
// order; the file is closed again before this returns. Writes nothing, makes no journal, and does
// not look for one. Throws the refusal or the failed call's text.
SymbolFileOrder ReadSymbolFileOrder(const std::string& path);
