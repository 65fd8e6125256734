#pragma once
// Taking over a connection: for backend modules that speak something other than one answer per
// request on it, such as the WebSocket event stream. A takeover route is matched like a route (by
// method and path pattern, the last registration winning, before ordinary routes); the request is
// logged and the handler receives the connection with the request already read:
//
//     backend.RouteTakeover("GET", "/api/v1/matches/{id}/events",
//         [&](ConnectionTakeover takeover) {
//             auto ws = std::make_shared<websocket::stream<tcp::socket>>(std::move(takeover.socket));
//             ws->async_accept(takeover.request, ...);   // keep `ws` alive in the module's state
//         });
//
// The handler runs on the server thread under the backend's lock and must not block: it starts
// asynchronous work on the socket's executor and returns. Connections a module keeps must be
// closed by a stop hook (TestBackend::OnStop), which runs on the server thread when Stop begins.
// Only this header exposes Asio and Beast; test_backend.h stays free of them.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>

#include "backend/http_types.h"

namespace velmo::backend {

struct ConnectionTakeover {
    boost::asio::ip::tcp::socket socket;
    boost::beast::http::request<boost::beast::http::string_body> request;
    boost::beast::flat_buffer buffer;  // bytes read past the request, if any
    HttpCall call;                     // the same request as handlers see it, with its captures
};

using TakeoverHandler = std::function<void(ConnectionTakeover takeover)>;

}  // namespace velmo::backend
