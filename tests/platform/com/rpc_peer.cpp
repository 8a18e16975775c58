// The test server program (and a test client) of the RPC tests:
//   rpc_peer /regserver | /unregserver      write or remove the class entries
//   rpc_peer -Embedding                     serve TestObject until the last client leaves
//                                           (or 10 s when no client ever comes)
//   rpc_peer --call <socket> <method> <int> connect, print "calling", call, print the result
#include "Activation.h"
#include "Error.h"
#include "RpcConnection.h"
#include "RpcServer.h"
#include "TestObject.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace folioman::com;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0).compare("/regserver", Qt::CaseInsensitive) == 0) {
            registerLocalServer(TestObject::progId, TestObject::classId,
                                QCoreApplication::applicationFilePath(), "RPC test object");
            return 0;
        }
        if (args.value(0).compare("/unregserver", Qt::CaseInsensitive) == 0) {
            unregisterLocalServer(TestObject::progId, TestObject::classId);
            return 0;
        }
        if (args.value(0) == "--call" && args.size() >= 4) {
            RpcConnection connection;
            connection.connectTo(args.at(1));
            std::printf("calling\n");
            std::fflush(stdout);
            const QVariant r = connection.invoke(args.at(2), {args.at(3).toInt()});
            std::printf("%s\n", qPrintable(r.toString()));
            return 0;
        }
        if (args.contains("-Embedding", Qt::CaseInsensitive)) {
            RpcServer server(TestObject::progId, [] { return std::make_unique<TestObject>(); });
            server.listen();
            QObject::connect(&server, &RpcServer::lastObjectReleased, &app, &QCoreApplication::quit);
            QTimer::singleShot(10000, &app, [&] {
                if (server.objectsCreated() == 0)
                    app.quit();
            });
            return app.exec();
        }
    } catch (const folioman::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: rpc_peer /regserver | /unregserver | -Embedding | --call ...\n");
    return 1;
}
