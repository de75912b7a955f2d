#pragma once
// The two databases the studio server stores in, for the tests of this folder: a fresh SQLite file,
// or a fresh database on the one PostgreSQL server that this test program starts on first use
// (scripts/postgres-local) and stops at its end. Where no PostgreSQL server programs are
// installed, `postgresAddress` is empty and `postgresMissing` says why.

#include <filesystem>
#include <memory>
#include <string>

#include "EventStore.h"

namespace studio_tests {

/// The address of a new, empty database on the test program's PostgreSQL server; empty (with
/// the reason in `why`) when there is none.
std::string freshPostgresDatabase(std::string* why);

/// A store on the named backend ("sqlite" under `dir`, or "postgresql"), migrated; null with a
/// reason in `why` (for PostgreSQL: a skip) when it cannot be made.
std::unique_ptr<studio::EventStore> freshStore(const std::string& backend, const std::filesystem::path& dir,
                                               std::string* why,
                                               int schemaVersion = studio::EventStore::kSchemaVersion);

}  // namespace studio_tests
