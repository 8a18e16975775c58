#include "Manifest.h"

#include "Versions.h"

#include <QXmlStreamReader>

#include <vector>

namespace folioman::updater {

namespace {

// One start tag with its attributes and the first text that follows it before another tag.
struct Element
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    bool hasText = false;
    bool textExpected = true; // no other tag came between the start tag and its text yet
};

struct Document
{
    bool prolog = false;
    std::vector<Element> elements;
    QString error;
};

Document tokenize(const QByteArray &xml)
{
    Document doc;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            doc.prolog = !reader.documentVersion().isEmpty();
            break;
        case QXmlStreamReader::StartElement:
            for (Element &open : doc.elements)
                open.textExpected = false;
            doc.elements.push_back({reader.name().toString(), reader.attributes(), {}, false, true});
            break;
        case QXmlStreamReader::Characters:
            if (!doc.elements.empty() && doc.elements.back().textExpected && !doc.elements.back().hasText) {
                doc.elements.back().text = reader.text().toString();
                doc.elements.back().hasText = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (!doc.elements.empty())
                doc.elements.back().textExpected = false;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        doc.error = reader.errorString();
    return doc;
}

int find(const Document &doc, const QString &name, int from)
{
    for (int i = qMax(from, 0); i < int(doc.elements.size()); ++i) {
        if (doc.elements[size_t(i)].name == name)
            return i;
    }
    return -1;
}

QString attribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name().trimmed() == name)
            return a.value().trimmed().toString();
    }
    return {};
}

} // namespace

QList<UpdateFile> Manifest::plainFiles() const
{
    QList<UpdateFile> list;
    for (const UpdateFile &f : files)
        if (!f.restart)
            list.append(f);
    return list;
}

QList<UpdateFile> Manifest::restartFiles() const
{
    QList<UpdateFile> list;
    for (const UpdateFile &f : files)
        if (f.restart)
            list.append(f);
    return list;
}

bool readEngineManifest(const QByteArray &xml, Manifest &out, QString &detail, bool quitOnError,
                        QStringList *unexpected)
{
    out = Manifest();
    detail.clear();
    const Document doc = tokenize(xml);
    if (!doc.error.isEmpty()) {
        detail = doc.error;
        return false;
    }
    auto missing = [&](const QString &part) {
        if (quitOnError)
            detail = ManifestErrorPrefix + part;
        return quitOnError;
    };
    if (!doc.prolog && missing(QStringLiteral("(  XML Head Section)")))
        return false;
    int at = find(doc, QStringLiteral("Updates"), 0);
    if (at < 0 && missing(QStringLiteral("Updates Section")))
        return false;
    at = find(doc, QStringLiteral("Details"), at + 1);
    if (at < 0 && missing(QStringLiteral("Details")))
        return false;
    const QString detailNames[] = {QStringLiteral("ApplicationName"), QStringLiteral("Author"),
                                   QStringLiteral("Company"), QStringLiteral("Version")};
    QString values[4];
    for (int k = 0; k < 4; ++k) {
        const int i = find(doc, detailNames[k], at + 1);
        if (i >= 0)
            at = i;
        if (i < 0 || !doc.elements[size_t(i)].hasText) {
            if (i >= 0 && unexpected)
                unexpected->append(QStringLiteral(" (XML Data Section)"));
            if (missing(detailNames[k]))
                return false;
            continue;
        }
        values[k] = doc.elements[size_t(i)].text;
    }
    out.applicationName = values[0];
    out.author = values[1];
    out.company = values[2];
    out.versionText = values[3].trimmed();
    out.version = parseVersion(out.versionText);
    if (!out.version && missing(QStringLiteral("Version")))
        return false;

    const int changeLog = find(doc, QStringLiteral("ChangeLog"), at + 1);
    if (changeLog < 0 && missing(QStringLiteral("ChangeLog section")))
        return false;
    for (int i = changeLog + 1; changeLog >= 0 && i < int(doc.elements.size()); ++i) {
        const Element &e = doc.elements[size_t(i)];
        if (e.name != QLatin1String("Info"))
            continue;
        for (const QXmlStreamAttribute &a : e.attributes)
            if (a.name() == QLatin1String("Text")) {
                QString text = a.value().toString();
                qsizetype lead = 0;
                while (lead < text.size() && text.at(lead).isSpace())
                    ++lead;
                out.changeLog.append(text.mid(lead));
            }
    }

    const int instructions = find(doc, QStringLiteral("Instructions"), 0);
    if (instructions < 0 && missing(QStringLiteral("Instructions section")))
        return false;
    for (int i = instructions + 1; instructions >= 0 && i < int(doc.elements.size()); ++i) {
        const Element &e = doc.elements[size_t(i)];
        if (e.name != QLatin1String("File"))
            continue;
        // The file joins its list when Terminate is read, under what was read before it.
        UpdateFile file;
        for (const QXmlStreamAttribute &a : e.attributes) {
            const QString name = a.name().trimmed().toString();
            const QString value = a.value().trimmed().toString();
            if (name == QLatin1String("Name")) {
                file.name = value;
            } else if (name == QLatin1String("Destination")) {
                file.destination = value;
            } else if (name == QLatin1String("Terminate") && (value == QLatin1String("yes") || value == QLatin1String("no"))) {
                file.restart = value == QLatin1String("yes");
                file.sha256 = attribute(e.attributes, QStringLiteral("SHA256")).toLower();
                out.files.append(file);
            }
        }
    }
    for (int i = find(doc, QStringLiteral("WebFileUrl"), 0); i >= 0; i = find(doc, QStringLiteral("WebFileUrl"), i + 1)) {
        if (doc.elements[size_t(i)].hasText) {
            out.webFileUrl = doc.elements[size_t(i)].text.trimmed();
            break;
        }
    }
    return true;
}

bool readServerManifest(const QByteArray &xml, Manifest &out)
{
    out = Manifest();
    const Document doc = tokenize(xml);
    if (!doc.error.isEmpty())
        return false;
    const int version = find(doc, QStringLiteral("Version"), 0);
    const int web = find(doc, QStringLiteral("WebFileUrl"), 0);
    if (version < 0 || web < 0)
        return false;
    out.versionText = doc.elements[size_t(version)].text.trimmed();
    out.version = parseVersion(out.versionText);
    out.webFileUrl = doc.elements[size_t(web)].text.trimmed();
    if (!out.version || out.webFileUrl.isEmpty())
        return false;
    for (const Element &e : doc.elements) {
        if (e.name != QLatin1String("File"))
            continue;
        UpdateFile file;
        file.name = attribute(e.attributes, QStringLiteral("Name"));
        file.destination = attribute(e.attributes, QStringLiteral("Destination"));
        file.restart = attribute(e.attributes, QStringLiteral("Terminate")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        file.sha256 = attribute(e.attributes, QStringLiteral("SHA256")).toLower();
        out.files.append(file);
    }
    return true;
}

} // namespace folioman::updater
