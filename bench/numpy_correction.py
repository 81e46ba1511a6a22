#!/usr/bin/env python3
"""Instrument correction of one SAC trace with numpy, the way a user would
write it: the peer that instcor's whole run is timed against.

    numpy_correction.py INPUT OUTPUT RESP T0 T1 T2 T3 [vel|dis]

Reads INPUT (SAC binary, machine byte order), evaluates the velocity
response of its channel from the RESP file at the frequencies of the
trace's spectrum, removes the mean, transforms (zero-padded to the next
power of two), divides by the response inside the band T0..T3 Hz (raised
cosines from T0 up to T1 and from T2 down to T3, zero outside), transforms
back and writes OUTPUT in nm/s (vel) or nm (dis, the default) with the
transform length as NPTS, like instcor.
"""
import sys

import numpy as np

HEADER_BYTES = 632
# Header words: floats 0-69, integers 70-109, then 192 bytes of text.
DELTA, DEPMIN, DEPMAX, T6, DEPMEN = 0, 1, 2, 16, 56
NZYEAR, NZJDAY, NVHDR, NPTS, IDEP = 70, 71, 76, 79, 86
KSTNM, KT6, KCMPNM = 440, 536, 600
IDISP, IVEL = 6, 7


# --- SAC trace --------------------------------------------------------------

def read_sac(path):
    raw = open(path, "rb").read()
    header = bytearray(raw[:HEADER_BYTES])
    ints = np.frombuffer(header, dtype=np.int32, count=110)
    if ints[NVHDR] != 6:
        sys.exit(f"{path}: not a SAC file in this machine's byte order")
    samples = np.frombuffer(raw, dtype=np.float32, count=ints[NPTS], offset=HEADER_BYTES)
    return header, samples


def text_field(header, offset, width=8):
    return header[offset:offset + width].decode("ascii", "replace").strip()


def write_sac(path, header, samples, unit, edges):
    header = bytearray(header)
    floats = np.frombuffer(header, dtype=np.float32, count=70)
    ints = np.frombuffer(header, dtype=np.int32, count=110)
    floats[DEPMIN], floats[DEPMAX], floats[DEPMEN] = samples.min(), samples.max(), samples.mean()
    floats[T6:T6 + 4] = edges
    ints[NPTS] = samples.size
    ints[IDEP] = IVEL if unit == "vel" else IDISP
    for i, label in enumerate(("llf", "lf", "hf", "hhf")):
        header[KT6 + 8 * i:KT6 + 8 * i + 8] = label.ljust(8).encode()
    with open(path, "wb") as out:
        out.write(header)
        out.write(samples.astype(np.float32).tobytes())


# --- RESP file ----------------------------------------------------------------

def value_of(line):
    """The first word after the first colon of a field line."""
    return line.split(":", 1)[1].split()[0]


def day_number(date):
    """'YYYY,DDD,...' as a comparable (year, day) pair; None for no end."""
    parts = date.split(",")
    if len(parts) < 2 or not parts[0].strip().isdigit():
        return None
    return int(parts[0]), int(parts[1])


class Stage:
    def __init__(self):
        self.kind = None        # "pz" or "coefficients"
        self.laplace = "A"
        self.input_units = ""
        self.a0 = 1.0
        self.zeros, self.poles, self.numerators = [], [], []
        self.input_rate = None
        self.correction = 0.0
        self.gain = None
        self.gain_frequency = None


def read_resp(path, station, channel, year, jday):
    """The stages of the channel epoch of station and channel that holds
    (year, jday): poles and zeros (B053), coefficients (B054), decimation
    (B057) and gains (B058)."""
    epochs, station_name, laplace = [], None, "A"
    for line in open(path):
        fields = line.split()
        if not fields or not fields[0].startswith("B"):
            continue
        key = fields[0]
        if key == "B050F03":
            station_name = value_of(line)
        elif key == "B052F04":
            epoch = {"station": station_name, "channel": value_of(line), "stages": {}}
            epochs.append(epoch)
        elif key == "B052F22":
            epoch["start"] = day_number(line.split(":", 1)[1].strip())
        elif key == "B052F23":
            epoch["end"] = day_number(line.split(":", 1)[1].strip())
        elif key == "B053F03":
            laplace = value_of(line)
        elif key in ("B053F04", "B054F04", "B057F03", "B058F03"):
            stage = epoch["stages"].setdefault(int(value_of(line)), Stage())
            if key == "B053F04":
                stage.kind, stage.laplace = "pz", laplace
            elif key == "B054F04":
                stage.kind = "coefficients"
        elif key in ("B053F05", "B054F05"):
            stage.input_units = value_of(line)
        elif key == "B053F07":
            stage.a0 = float(value_of(line))
        elif key in ("B053F10-13", "B053F15-18"):
            value = complex(float(fields[2]), float(fields[3]))
            (stage.zeros if key == "B053F10-13" else stage.poles).append(value)
        elif key == "B054F08-09":
            stage.numerators.append(float(fields[2]))
        elif key == "B057F04":
            stage.input_rate = float(value_of(line))
        elif key == "B057F08":
            stage.correction = float(value_of(line))
        elif key == "B058F04":
            stage.gain = float(value_of(line))
        elif key == "B058F05":
            stage.gain_frequency = float(value_of(line))
    for epoch in epochs:
        when = (year, jday)
        if (epoch["station"] == station and epoch["channel"] == channel
                and epoch.get("start", (0, 0)) <= when
                and (epoch.get("end") is None or when < epoch["end"])):
            return epoch["stages"]
    sys.exit(f"{path}: no response for {station} {channel} on {year},{jday:03d}")


def stage_response(stage, f):
    if stage.kind == "pz":
        s = 2j * np.pi * f if stage.laplace == "A" else 1j * f
        h = np.full(f.shape, stage.a0, dtype=complex)
        for zero in stage.zeros:
            h *= s - zero
        for pole in stage.poles:
            h /= s - pole
        return h
    if stage.kind == "coefficients" and stage.numerators:
        # An FIR at its own input rate, unit gain at 0 Hz.
        taps = np.array(stage.numerators)
        z = np.exp(-2j * np.pi * f / stage.input_rate)
        h = np.polyval(taps[::-1], z) / taps.sum()
        if np.array_equal(taps, taps[::-1]):
            centre = (taps.size - 1) / 2
            return (h * np.exp(2j * np.pi * f * centre / stage.input_rate)).real
        return h * np.exp(2j * np.pi * f * stage.correction)
    return np.ones(f.shape)


def velocity_response(stages, f):
    """Counts per m/s at the frequencies f (Hz)."""
    h = np.ones(f.shape, dtype=complex)
    for number in sorted(n for n in stages if n >= 1):
        stage = stages[number]
        h *= stage_response(stage, f)
        if stage.gain is not None:
            h *= stage.gain
    units = stages[min(n for n in stages if n >= 1)].input_units.upper()
    if units.startswith("NM"):
        h *= 1e9
        units = units[1:]
    iw = 2j * np.pi * f
    if units == "M":
        with np.errstate(divide="ignore", invalid="ignore"):
            h = np.where(f > 0, h / np.where(f > 0, iw, 1), 0)
    elif units == "M/S**2":
        h *= iw
    return h


def check_sensitivity(stages):
    """Warns when the evaluated stages miss the stated overall sensitivity."""
    total = stages.get(0)
    if total is None or total.gain is None or total.gain_frequency is None:
        return
    evaluated = abs(velocity_response(stages, np.array([total.gain_frequency]))[0])
    if abs(evaluated - total.gain) > 1e-3 * total.gain:
        print(f"sensitivity {total.gain:g} stated, {evaluated:g} evaluated", file=sys.stderr)


# --- correction ---------------------------------------------------------------

def band_weights(f, t0, t1, t2, t3):
    w = np.zeros(f.shape)
    w[(f >= t1) & (f <= t2)] = 1.0
    rising = (f >= t0) & (f < t1)
    w[rising] = 0.5 * (1.0 - np.cos(np.pi * (f[rising] - t0) / (t1 - t0)))
    falling = (f > t2) & (f <= t3)
    w[falling] = 0.5 * (1.0 - np.cos(np.pi * (t3 - f[falling]) / (t3 - t2)))
    return w


def main(argv):
    if len(argv) not in (8, 9):
        sys.exit(__doc__.split("\n\n")[1])
    input_path, output_path, resp_path = argv[1:4]
    edges = [float(t) for t in argv[4:8]]
    unit = argv[8] if len(argv) == 9 else "dis"

    header, x = read_sac(input_path)
    floats = np.frombuffer(header, dtype=np.float32, count=70)
    ints = np.frombuffer(header, dtype=np.int32, count=110)
    dt = float(floats[DELTA])
    x = x - x.mean()

    nfft = 1 << max(int(x.size - 1).bit_length(), 0)
    df = 1.0 / (nfft * dt)
    f = np.arange(nfft // 2 + 1) * df

    stages = read_resp(resp_path, text_field(header, KSTNM), text_field(header, KCMPNM),
                       int(ints[NZYEAR]), int(ints[NZJDAY]))
    check_sensitivity(stages)
    response = velocity_response(stages, f)
    if unit == "dis":
        response = response * (2j * np.pi * f)

    spectrum = np.fft.rfft(x, nfft) * dt
    weights = band_weights(f, *edges)
    inside = weights > 0
    corrected = np.zeros_like(spectrum)
    corrected[inside] = spectrum[inside] * weights[inside] / response[inside]
    y = np.fft.irfft(corrected, nfft) * (nfft * df) * 1e9

    write_sac(output_path, header, y.astype(np.float32), unit, edges)


if __name__ == "__main__":
    main(sys.argv)
