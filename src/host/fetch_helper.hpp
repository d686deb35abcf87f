// The program's HTTP requests, each made by the fetch helper (zelkora-fetch) in a process of its
// own: libcurl and its TLS, Kerberos and LDAP libraries are mapped there, for as long as the
// request lasts, never into the program. The helper's answer is bounded in size and in time.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "core/update/update_check.hpp"

namespace zelkora {

// The helper beside the program (a build folder), else in the package's folder of helper programs;
// empty when there is none.
QString fetchHelperPath();

// GET url through the helper (bypassCaches: ask every cache to pass it through). done is called
// once, from the event loop, unless owner goes first, which ends the helper. A missing helper
// answers as a missing network library does.
void fetchThroughHelper(const QString& helper, const QString& url, bool bypassCaches, long timeoutMs,
                        QObject* owner, std::function<void(HttpFetchAnswer)> done);

}  // namespace zelkora
