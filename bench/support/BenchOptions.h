#pragma once

#include <QByteArray>

#include <vector>

namespace nuvora::bench {

// Takes every "<name>=<value>" out of the arguments, before Google Benchmark reads
// them; the last value, or empty without one.
inline QByteArray takeOption(std::vector<char *> &args, const QByteArray &name)
{
    QByteArray value;
    for (auto it = args.begin(); it != args.end();) {
        const QByteArray argument(*it);
        if (argument.startsWith(name + '=')) {
            value = argument.mid(name.size() + 1);
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return value;
}

} // namespace nuvora::bench
