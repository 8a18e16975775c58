#pragma once
// Where the programs look for their updates, all from settings.ini (section [Update]); nothing
// of it is built in, so an installation without these settings never looks for updates:
//   BaseUrl          the client's update folder on the maker's server, ending in "/"
//                    (dllfile.xml, folioman.xml and the updater library lie there)
//   ServerManifestUrl the server program's manifest (its folioman.xml)
//   PublicKey        the Ed25519 public key that signs every manifest (32 bytes, base64)
#include <QString>

namespace folioman::updater {

inline const QString SettingsSection = QStringLiteral("Update");
inline const QString BaseUrlKey = QStringLiteral("BaseUrl");
inline const QString ServerManifestUrlKey = QStringLiteral("ServerManifestUrl");
inline const QString PublicKeyKey = QStringLiteral("PublicKey");

QString clientUpdateBaseUrl();  // "" when not set
QString serverManifestUrl();    // "" when not set

} // namespace folioman::updater
