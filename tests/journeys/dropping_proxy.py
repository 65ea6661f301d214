"""A proxy in front of the stand-in that loses answers, as a flaky network or a proxy does: a request
whose method and path it was told to drop is passed on whole and answered there, and then its
connection is closed before a byte of the answer comes back. Everything else is relayed as it is."""

import socket
import threading


def _read_head(connection):
    """The request's head and whatever of its body came with it; None when the peer closed first."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(65536)
        if not chunk:
            return None
        data += chunk
    return data


def _relay(source, target):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            target.sendall(chunk)
    except OSError:
        pass
    finally:
        for end in (source, target):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class DroppingProxy:
    def __init__(self, upstream_port):
        self.upstream_port = upstream_port
        self.drops = []  # (method, path): each is dropped once, in order
        self.dropped = []  # what was dropped, for the journey's report
        self._lock = threading.Lock()
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.base = f"http://127.0.0.1:{self._listener.getsockname()[1]}"
        threading.Thread(target=self._accept, daemon=True).start()

    def drop_next(self, method, path):
        with self._lock:
            self.drops.append((method, path))

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _take_drop(self, head):
        line = head.split(b"\r\n", 1)[0].decode("latin-1").split(" ")
        if len(line) < 2:
            return False
        method, path = line[0], line[1].split("?", 1)[0]
        with self._lock:
            if (method, path) in self.drops:
                self.drops.remove((method, path))
                self.dropped.append((method, path))
                return True
        return False

    def _serve(self, client):
        upstream = socket.create_connection(("127.0.0.1", self.upstream_port))
        head = _read_head(client)
        if head is None:
            client.close()
            upstream.close()
            return
        upstream.sendall(head)
        if not self._take_drop(head):
            threading.Thread(target=_relay, args=(upstream, client), daemon=True).start()
            _relay(client, upstream)
            return
        # The rest of the body, then the whole answer read and thrown away: the server acted on it.
        header, _, body = head.partition(b"\r\n\r\n")
        length = 0
        for field in header.split(b"\r\n")[1:]:
            name, _, value = field.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(body) < length:
            chunk = client.recv(65536)
            if not chunk:
                break
            body += chunk
            upstream.sendall(chunk)
        upstream.shutdown(socket.SHUT_WR)
        while upstream.recv(65536):
            pass
        upstream.close()
        client.close()

    def close(self):
        self._listener.close()
