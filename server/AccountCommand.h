#pragma once

#include <QStringList>

#include <cstdio>

// `kestrel-server account ...`: the identity provider's accounts from the command line, for local
// play and tests. It opens the same database as the server (the same settings and options) and
// may run while the server runs.
//   account add --name NAME [--id ID] [--picture FILE]   the password is read from standard input
//   account friend ID ID                                  makes the two accounts friends
// Returns the process's exit code; what it prints goes to `out` and errors to `err`.
int runAccountCommand(const QStringList& arguments, std::FILE* in = stdin, std::FILE* out = stdout,
                      std::FILE* err = stderr);
