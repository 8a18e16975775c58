#pragma once
// The update manifest: an XML document naming a version, a change log, the files to install
// and the address they are fetched from. Each File carries, besides Name, Destination and
// Terminate, the attribute SHA256 (64 hexadecimal digits): the manifest is signed as a whole,
// so the digests tie every downloaded file to the maker's signature.
//
// Two readers: the update engine's, which expects the full structure in its order, and the
// server program's, which picks Version, WebFileUrl and the File elements by tag name.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace folioman::updater {

struct UpdateFile
{
    QString name;
    QString destination; // as written, trimmed ("ApplicationFolder" or "" for the program folder)
    bool restart = false; // Terminate "yes": replaced only after the program has ended
    QString sha256;       // lower case
};

struct Manifest
{
    QString applicationName, author, company;
    QString versionText;
    std::optional<double> version;
    QStringList changeLog;
    QList<UpdateFile> files; // in document order
    QString webFileUrl;

    QList<UpdateFile> plainFiles() const;
    QList<UpdateFile> restartFiles() const;
};

// The prefix of every detail of a missing part.
inline const QString ManifestErrorPrefix = QStringLiteral("An error has been found in the update XML file in the ");

// The engine's reader. Answers false with detail set (ManifestErrorPrefix + the part) when a
// required part is missing and quitOnError is on, or with the parser's message for text that
// is not well-formed XML. unexpected collects the parts found where content was expected.
bool readEngineManifest(const QByteArray &xml, Manifest &out, QString &detail, bool quitOnError = true,
                        QStringList *unexpected = nullptr);

// The server program's reader: answers false for text that is not XML, or that lacks a
// numeric Version or a WebFileUrl.
bool readServerManifest(const QByteArray &xml, Manifest &out);

} // namespace folioman::updater
