"""The journeys' sound: a private PulseAudio whose microphone plays what the journey says, spoken
sentences made at test time, and the bare recogniser's decode of the same audio.

    with SoundServer(runtime_dir, home) as sound:      # pactl answers once this returns
        app_env.update(sound.env())                     # the application's microphone is journey_mic
        wav = speak(SENTENCES["voice"], folder)         # 16 kHz mono, padded with silence
        sound.play(wav)                                 # blocks until the microphone heard it all
        held = say_holding(sound, "Alt_R", wav, heard)  # the same with a key held through XTest
        decoded = decode(held.heard, build_dir)         # the words and the decoder's own time

SoundServer.attached() uses the server the session already runs (its default sink and source).

The server loads no default script: a null sink (journey_sink), and over its monitor a remapped
source (journey_mic) that is the default source, so whatever is played into the sink is what any
program recording from the default microphone hears. Only Debian's pulseaudio, pulseaudio-utils,
espeak-ng and sox are used.
"""

import json
import os
import shutil
import signal
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

# By the module, not `from`: desktop imports this one, and either may be loaded first.
import desktop

SINK = "journey_sink"
MICROPHONE = "journey_mic"


class SoundError(RuntimeError):
    """The sound server, a spoken sentence or the decoder failed; the text says which and why."""


def missing_tools():
    """The programs this module needs that are not installed (empty when all are)."""
    return [tool for tool in ("pulseaudio", "pactl", "paplay", "espeak-ng", "sox") if shutil.which(tool) is None]


class SoundServer:
    """A PulseAudio of the journey's own, inside the session's private runtime folder and home; or,
    made by attached(), the server the session already runs, with its default sink and source."""

    def __init__(self, runtime_dir, home, log_path=None):
        self.runtime_dir = Path(runtime_dir)
        self.home = Path(home)
        self.log_path = Path(log_path) if log_path else self.runtime_dir / "pulseaudio.log"
        self.sink = SINK
        self.microphone = MICROPHONE
        self._socket = self.runtime_dir / "pulse" / "native"
        self._process = None
        self._log = None
        self._attached = False

    @classmethod
    def attached(cls):
        """The server this process's environment reaches, which something else started and stops."""
        server = cls(os.environ.get("XDG_RUNTIME_DIR", "/nonexistent"), os.environ.get("HOME", "/nonexistent"))
        server._attached = True
        result = subprocess.run(["pactl", "info"], capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise SoundError("no sound server answers: " + result.stderr.strip())
        info = dict(line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
        server.sink = info.get("Default Sink", "")
        server.microphone = info.get("Default Source", "")
        if not server.sink or not server.microphone:
            raise SoundError("the sound server has no default sink or source:\n" + result.stdout)
        return server

    def env(self):
        """What a client of this server needs in its environment (merge into the application's)."""
        if self._attached:
            return {}
        return {
            "PULSE_SERVER": "unix:" + str(self._socket),
            "PULSE_SINK": self.sink,
            "PULSE_SOURCE": self.microphone,
        }

    def _client_env(self):
        env = dict(os.environ)
        if not self._attached:
            env.update({"XDG_RUNTIME_DIR": str(self.runtime_dir), "HOME": str(self.home)})
            env.update(self.env())
        return env

    def start(self, timeout=15.0):
        if self._process is not None or self._attached:
            return self
        missing = missing_tools()
        if missing:
            raise SoundError("not installed: " + ", ".join(missing))
        (self.runtime_dir / "pulse").mkdir(mode=0o700, parents=True, exist_ok=True)
        script = self.runtime_dir / "pulse" / "journey.pa"
        # Anonymous: the server is reachable only through a socket inside the private runtime folder.
        # Mono at 16 kHz: the microphone hears the sentence's own samples, not a resampled copy.
        script.write_text(
            "load-module module-native-protocol-unix auth-anonymous=1 socket={socket}\n"
            "load-module module-null-sink sink_name={sink} rate=16000 channels=1"
            " sink_properties='device.description=\"Journey speaker\"'\n"
            "load-module module-remap-source master={sink}.monitor source_name={mic}"
            " source_properties='device.description=\"Journey microphone\"'\n"
            "set-default-sink {sink}\n"
            "set-default-source {mic}\n".format(socket=self._socket, sink=SINK, mic=MICROPHONE)
        )
        self._log = open(self.log_path, "ab")
        env = self._client_env()
        # No session bus for it: it would register itself there and a second journey would meet it.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + str(self.runtime_dir / "no-bus-for-pulseaudio")
        self._process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "-F", str(script)],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log, env=env)

        def answers():
            if self._process.poll() is not None:
                raise SoundError("pulseaudio ended at start (see {})".format(self.log_path))
            return self._pactl_answers()

        try:
            desktop.wait_until("answer from pulseaudio", answers, timeout=timeout, error=SoundError,
                               detail=lambda: "see {}".format(self.log_path))
        except SoundError:
            self.stop()
            raise
        return self

    def _pactl_answers(self):
        result = subprocess.run(["pactl", "info"], env=self._client_env(), capture_output=True, text=True,
                                timeout=10)
        return result.returncode == 0 and ("Default Source: " + self.microphone) in result.stdout

    def stop(self):
        if self._process is not None:
            self._process.terminate()
            try:
                self._process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait(timeout=5)
            self._process = None
        if self._log is not None:
            self._log.close()
            self._log = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def play(self, wav, wait=True):
        """Plays the file into the sink, so the microphone hears it. Waits for its end (then returns
        None) or returns the running paplay, which the caller waits for."""
        process = subprocess.Popen(["paplay", "--device=" + self.sink, str(wav)], env=self._client_env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if not wait:
            return process
        _, error = process.communicate(timeout=120)
        if process.returncode != 0:
            raise SoundError("paplay {} failed: {}".format(wav, error.decode(errors="replace").strip()))
        return None

    def start_recording(self, wav):
        """Records the microphone into a 16 kHz mono WAV until stop_recording (to check what it hears)."""
        before = self._recording_streams()
        recorder = subprocess.Popen(["parecord", "--device=" + self.microphone, "--latency-msec=20", "--rate=16000",
                                     "--channels=1", "--format=s16le", "--file-format=wav", str(wav)],
                                    env=self._client_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # What is played before its stream is connected is not recorded.
        try:
            desktop.wait_until("recording stream", lambda: self._recording_streams() > before, timeout=10,
                               interval=0.02, error=SoundError)
        except SoundError:
            recorder.kill()
            recorder.wait(timeout=5)
            raise
        return recorder

    def _recording_streams(self):
        result = subprocess.run(["pactl", "list", "short", "source-outputs"], env=self._client_env(),
                                capture_output=True, text=True, timeout=10)
        return len(result.stdout.splitlines())

    @staticmethod
    def stop_recording(recorder):
        # Interrupted, it closes the file with its header's sizes filled in.
        recorder.send_signal(signal.SIGINT)
        recorder.wait(timeout=5)


def with_sound(walk):
    """A journey's body that walks `walk(journey, server)` with the journey desktop's sound server."""
    def body(journey):
        walk(journey, journey.desktop.sound)
    return body


@dataclass(frozen=True)
class Held:
    """A sentence said with a key held: when the key went up (time.monotonic()), and the file of what
    the microphone heard meanwhile (the audio the application recorded)."""
    released_at: float
    heard: Path


class XTestKeyboard:
    """Keys of the X display, through XTest."""

    @staticmethod
    def down(key):
        subprocess.run(["xdotool", "keydown", key], check=True, timeout=10)

    @staticmethod
    def up(key):
        subprocess.run(["xdotool", "keyup", key], check=True, timeout=10)


def say_holding(server, key, wav, heard, when_held=None, before_release=None, keyboard=XTestKeyboard):
    """Holds `key` (an X key name, e.g. "Alt_R") down on `keyboard`, waits for `when_held()` (the
    panel listening), plays `wav` into the microphone while recording what it hears into `heard`,
    calls `before_release()` (to press Escape over the held key, say) and lets the key go."""
    keyboard.down(key)
    try:
        if when_held is not None:
            when_held()
        recorder = server.start_recording(heard)
        try:
            server.play(wav)
        finally:
            server.stop_recording(recorder)
        if before_release is not None:
            before_release()
    finally:
        keyboard.up(key)
        released_at = time.monotonic()
    return Held(released_at, Path(heard))


@dataclass(frozen=True)
class Sentence:
    """A sentence to speak and the words of it the recogniser must hear (lower case)."""
    text: str
    key_words: tuple
    voice: str = "en-us"
    speed: int = 130

    def heard_in(self, text):
        """The key words that are in a transcript, ignoring case and punctuation."""
        words = set("".join(c if c.isalnum() or c == "'" else " " for c in text.lower()).split())
        return [word for word in self.key_words if word in words]

    def is_heard_in(self, text):
        return len(self.heard_in(text)) == len(self.key_words)


# Phrasings PocketSphinx's US English model decodes from espeak-ng's Klatt and Edward voices, checked
# with quillstead-speech-decode over 30 dithers of the sentence with leads of 0.3 to 0.6 s, every
# start within the decoder's 10 ms frame (in steps of 5 samples), a round trip through 44.1 and 48 kHz,
# 70 % volume, 4 % faster and slower and faint noise: the key words are those heard in every one of
# them. The microphone starts its recording anywhere within a frame, and phrasings heard at one start
# only came back as other words at another ("book a table for dinner" in Edward's voice as "but they
# both are they not"). espeak-ng's default voice comes back as other words ("what time is it now" as
# "what are you really are").
SENTENCES = {
    "voice": Sentence("what is the weather like today", ("what", "weather"), "en-us+klatt2", 170),
    "dictation": Sentence("schedule a meeting on monday", ("schedule", "meeting", "monday"), "en-us+edward", 180),
    "dinner": Sentence("book a table for dinner", ("table", "dinner"), "en-us+klatt2", 170),
}


def _run(arguments, what):
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SoundError("{} failed: {}".format(what, (result.stderr or result.stdout).strip()))


def speak(sentence, folder, name=None, lead=0.4, tail=0.6):
    """Speaks the sentence into `folder` as a 16 kHz mono 16-bit WAV with `lead` and `tail` seconds of
    silence around it, and returns its path. `sentence` is a Sentence or plain text."""
    if isinstance(sentence, str):
        sentence = Sentence(sentence, ())
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    stem = name or "".join(c if c.isalnum() else "-" for c in sentence.text.lower())[:40]
    raw = folder / (stem + ".raw.wav")
    out = folder / (stem + ".wav")
    _run(["espeak-ng", "-v", sentence.voice, "-s", str(sentence.speed), "-w", str(raw), sentence.text],
         "espeak-ng")
    # Repeatable: sox otherwise dithers with a new seed each run, and a journey would hear another file.
    _run(["sox", "-R", str(raw), "-r", "16000", "-c", "1", "-b", "16", str(out), "pad", str(lead), str(tail)], "sox")
    raw.unlink()
    return out


def silence(folder, seconds, name="silence"):
    """A WAV of that many seconds of silence, 16 kHz mono."""
    out = Path(folder) / (name + ".wav")
    _run(["sox", "-n", "-r", "16000", "-c", "1", "-b", "16", str(out), "trim", "0", str(seconds)], "sox")
    return out


@dataclass(frozen=True)
class Decoded:
    """What the bare recogniser made of a recording: its words, the decode's own time (the model
    loaded before it, as the application loads it before a turn), the load's time and the audio's
    length."""
    text: str
    decode_ms: float
    load_ms: float
    audio_seconds: float


def decoder_path(build_dir):
    return Path(build_dir) / "tools" / "speechdecode" / "quillstead-speech-decode"


def decode(wav, build_dir):
    """Decodes the file with the application's own recogniser wrapper (quillstead-speech-decode)."""
    program = decoder_path(build_dir)
    if not program.exists():
        raise SoundError("{} is not built (target quillstead-speech-decode)".format(program))
    result = subprocess.run([str(program), str(wav)], capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise SoundError("decoding {} failed: {}".format(wav, result.stderr.strip()))
    answer = json.loads(result.stdout)
    return Decoded(answer["text"], answer["decodeMs"], answer["loadMs"], answer["audioSeconds"])


def check(build_dir):
    """Each sentence's key words are heard by the bare recogniser, both in the file and as the
    microphone of a private server records it. Exit status: 0 heard, 1 not, 77 tools missing."""
    import tempfile
    missing = missing_tools() + ([] if shutil.which("parecord") else ["parecord"])
    if missing:
        print("sound check: skipped, not installed: " + ", ".join(missing))
        return 77
    failed = []
    with tempfile.TemporaryDirectory(prefix="journey-sound-") as folder:
        runtime, home = Path(folder) / "runtime", Path(folder) / "home"
        runtime.mkdir(mode=0o700)
        home.mkdir()
        with SoundServer(runtime, home) as server:
            for name, sentence in SENTENCES.items():
                wav = speak(sentence, folder, name)
                recorded = Path(folder) / (name + ".recorded.wav")
                recorder = server.start_recording(recorded)
                server.play(wav)
                server.stop_recording(recorder)
                for where, path in (("file", wav), ("microphone", recorded)):
                    decoded = decode(path, build_dir)
                    verdict = "heard" if sentence.is_heard_in(decoded.text) else "NOT HEARD"
                    print("{} ({}, {:.2f} s): {!r} -> {!r} in {:.0f} ms: {}".format(
                        name, where, decoded.audio_seconds, sentence.text, decoded.text, decoded.decode_ms, verdict))
                    if not sentence.is_heard_in(decoded.text):
                        failed.append((name, where))
    return 1 if failed else 0


def duration_seconds(wav):
    import wave
    with wave.open(str(wav)) as audio:
        return audio.getnframes() / audio.getframerate()


if __name__ == "__main__":
    import sys
    if len(sys.argv) != 2:
        sys.exit("usage: sound.py <build folder>")
    sys.exit(check(sys.argv[1]))
