#pragma once
// The folioman database: installing it into an empty server and starting the server with it.
#include <QString>
#include <QStringList>

namespace folioman::mysql { class Connection; }

namespace folioman::db {

inline constexpr const char *DatabaseName = "folioman";

// A script of the schema resources (":/sql/<name>"). Throws Error when it is missing.
QString sqlScript(const QString &name);

// Creates the database folioman with its tables, procedures and content on c: the first
// administrator ("admin", password from the setting [Server] InitialPassword, "908172" by
// default, stored as a hash) and the installed categories, and marks it installed as the last
// step. c is left on folioman.
void installDatabase(mysql::Connection &c);

// Runs a category template. A non-empty name becomes "SET @tabletitle=<name>;" as the seventh
// line (index 6); a template of fewer than six lines cannot take it and throws Error.
void applyCategoryTemplate(mysql::Connection &c, const QString &script, const QString &name);

// The base tables of the current database of c that have no primary key.
QStringList tablesWithoutPrimaryKey(mysql::Connection &c);
// Gives the tables of earlier installs that lacked one their primary key (on the current
// database of c); run at every start.
void addMissingPrimaryKeys(mysql::Connection &c);
// Adds the columns that later versions gave to tables of earlier installs; run at every start.
void addMissingColumns(mysql::Connection &c);

// Brings the database up: starts the program's own server on <state>/data and installs the
// database on first start, or, with a server named in the settings, installs it there when
// missing (a failed install there is removed again; a database an earlier install left
// unfinished is refused with Error). Answers true when the database was installed by this call.
bool startDatabase();

// Stops the own database server once every connection is closed (nothing for an outside server).
void stopDatabase();

} // namespace folioman::db
