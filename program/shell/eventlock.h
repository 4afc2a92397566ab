#pragma once
// Lock files of event files. While an event is open from a file, the file
// NAME.ove has a lock file NAME.ove.lock beside it: an ini text with section
// [Lock] and the keys User, SystemName and ProcessId of the holder. A lock
// belongs to this program when all three match this user, this machine and
// this process; anything else is someone else's lock. The lock is advisory.
// Only a regular file is read as a lock: whatever else stands in its place
// counts as someone else's lock and is never opened for reading.

#include <QString>

struct TEventLockInfo {
    QString user;
    QString machine;
    QString processId;
    QString time; // the lock file's last change, in the locale's short format
};

QString EventLockFileName(const QString& eventFile);
// This user, this machine and this process.
TEventLockInfo OwnEventLock();

// Creates the lock exclusively. True when the lock is ours afterwards (an
// existing lock of this process counts); false when the event file does not
// exist, someone else holds the lock or it cannot be written (`error` says
// why).
bool WriteEventLock(const QString& eventFile, QString* error = nullptr);
// Deletes the lock when it is ours; true when no lock of ours is left.
// Someone else's lock is left alone.
bool RemoveEventLock(const QString& eventFile);
// True when someone else holds a lock on the file; `info` then describes
// it. A leftover lock of this very process is deleted and answers false.
bool ReadEventLock(const QString& eventFile, TEventLockInfo& info);
// True when the event file's lock is this process's. False when it is gone
// or someone else's (then `holder` names them; empty when it is gone or
// cannot be read). The lock file is left as it is.
bool EventLockIsOurs(const QString& eventFile, TEventLockInfo& holder);
// Whether the lock was left by a program of this machine that no longer
// runs (its process is gone).
bool EventLockHolderGone(const TEventLockInfo& info);
// False when the file is locked by someone else and the user does not take
// the lock over (prompt REMOVEFILELOCK, or REMOVEFILELOCK_STALE for a lock
// whose program no longer runs; Yes/No).
bool ConfirmEventLock(const QString& eventFile);
