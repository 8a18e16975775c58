// window.external of the suite's own pages: the client's object over the web channel. Method
// names are found without regard to case; a name the client does not answer is undefined, so
// calling it fails in the page. Each call answers a promise of the client's answer.
(function () {
    'use strict';
    if (typeof qt === 'undefined' || !qt.webChannelTransport)
        return;
    window.externalReady = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var proxy = channel.objects.external;
            var byName = Object.create(null);
            proxy.methods.forEach(function (m) { byName[m.toLowerCase()] = m; });
            var call = function (method) {
                return function () {
                    var args = Array.prototype.slice.call(arguments);
                    return new Promise(function (ok, fail) {
                        proxy.invoke(method, args, function (answer) {
                            if (answer && Object.prototype.hasOwnProperty.call(answer, 'error'))
                                fail(new Error(answer.error));
                            else
                                ok(answer ? answer.result : undefined);
                        });
                    });
                };
            };
            var external = new Proxy({}, {
                get: function (target, name) {
                    if (typeof name !== 'string')
                        return undefined;
                    var method = byName[name.toLowerCase()];
                    return method ? call(method) : undefined;
                },
                has: function (target, name) {
                    return typeof name === 'string' && (name.toLowerCase() in byName);
                }
            });
            Object.defineProperty(window, 'external', { value: external, configurable: true });
            resolve(external);
        });
    });
})();
