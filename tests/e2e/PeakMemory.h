#pragma once
// The peak resident memory of a process, for the roads and benchmarks
// whose check is the whole process's peak.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace e2e {

// Peak resident set (VmHWM) of process `pid`, or of this process when 0,
// in MiB; -1 when unknown.
inline double peakResidentMiB(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the peak over from the memory in use now (Linux 4.0 on), so that
// the peak is the road's and not the making of its photos.
inline bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace e2e
