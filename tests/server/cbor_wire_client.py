#!/usr/bin/python3
"""An outside client of the data module written on Python's cbor2, not on Qt.

Usage: cbor_wire_client.py <socket path> <requests file>

The requests file holds one JSON object a line, sent in order on one connection, each reply
read before the next request goes out:
  {"call": "Login", "args": ["id", "admin", "pw"]}   encoded here, by cbor2
  {"call": "QuerySQL", "args": [...], "parts": true} the same with the request key "parts"
                                                     (any JSON value, sent as it is)
  {"raw": "<hex>"}                                   a request body encoded by the caller
The frames of an answer in parts ({"id", "part"} and {"id", "discard"}) are read and printed
like replies, up to the reply itself. Every frame is decoded by cbor2 with its standard tag
handling (a date-time text without a zone is refused there) and printed as one JSON line: the
frame's keys, with byte strings as {"bytes": hex}, date-times as {"datetime": iso, "zone":
bool}, other tags as {"tag", "value"}. A frame that cbor2 refuses prints {"decode_error": text}.
"""
import datetime
import json
import socket
import struct
import sys

import cbor2


def plain(value):
    if isinstance(value, bytes):
        return {"bytes": value.hex()}
    if isinstance(value, datetime.datetime):
        return {"datetime": value.isoformat(), "zone": value.tzinfo is not None}
    if isinstance(value, cbor2.CBORTag):
        return {"tag": value.tag, "value": plain(value.value)}
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if value is cbor2.undefined:
        return {"undefined": True}
    if isinstance(value, float) and value != value:
        return {"nan": True}
    return value


def read_exactly(sock, n):
    data = bytearray()
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError("the server closed the connection")
        data += chunk
    return bytes(data)


def main():
    path, requests = sys.argv[1], sys.argv[2]
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    next_id = 1
    with open(requests, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            req = json.loads(line)
            if "raw" in req:
                body = bytes.fromhex(req["raw"])
            else:
                request = {"id": next_id, "call": req["call"], "args": req.get("args", [])}
                if "parts" in req:
                    request["parts"] = req["parts"]
                body = cbor2.dumps(request)
            next_id += 1
            sock.sendall(struct.pack(">I", len(body)) + body)
            while True:
                length = struct.unpack(">I", read_exactly(sock, 4))[0]
                reply = read_exactly(sock, length)
                try:
                    decoded = cbor2.loads(reply)
                    out = plain(decoded)
                except Exception as e:  # cbor2 raises its own error types and ValueError
                    decoded = None
                    out = {"decode_error": "%s: %s" % (type(e).__name__, e)}
                print(json.dumps(out, ensure_ascii=False), flush=True)
                # The parts of an answer come before its reply, which ends it.
                if not (isinstance(decoded, dict) and ("part" in decoded or "discard" in decoded)):
                    break
    sock.close()


if __name__ == "__main__":
    main()
