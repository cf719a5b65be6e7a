"""Field-by-field comparison of two DXF files through ezdxf.

    dxffields.py ORIGINAL SAVED [--rel TOLERANCE] [--moved]

Every entity, table record and object of ORIGINAL is looked up in SAVED by
its handle, and everything ezdxf read of it is compared: its DXF attributes
(an attribute left out counts as its default), the data ezdxf keeps beside
them (points, paths, knots, embedded objects, raw tags), extended data,
application data and reactors, and the ACDSDATA section. What ezdxf made up itself while loading
ORIGINAL (objects a file lacks, handles of a file without them) is not
compared; entities without a handle of their own are found by their place
instead (the n-th entity of a block, its sub-entities after it; a table
record by its name).

Reals are compared exactly, or to the relative tolerance given (relative to
the drawing unit for values below 1); names
(group codes 2, 3, 6, 7 and 8) without case; texts with their \\U+XXXX and
\\M+NXXXX escapes decoded, since those are the file's encoding of a
character. SAVED may link an entity back to a GROUP that holds it. With
--moved (SAVED's entities were transformed and brought back), an entity's
proxy picture may be gone: a program drops it when the entity moves, since
the picture shows it where it was.

Prints one line per difference; exits 1 when there is any, 0 when there is
none, 2 when a file cannot be loaded.
"""

import array
import enum
import math
import re
import sys

import ezdxf
from ezdxf.entities import DXFEntity
from ezdxf.lldxf.extendedtags import ExtendedTags
from ezdxf.lldxf.tags import Tags
from ezdxf.lldxf.types import DXFTag

NAME_CODES = {2, 3, 6, 7, 8}
HANDLE_CODES = {5, 105, 1005} | set(range(320, 370)) | set(range(390, 400)) | {480, 481}
# Back-links inside ezdxf's own objects, not data.
LINK_KEYS = {"doc", "_entity"}
MAX_DEPTH = 12
ESCAPE = re.compile(r"\\[Uu]\+([0-9A-Fa-f]{4})|\\[Mm]\+([1-5])([0-9A-Fa-f]{4})")
MBCS = {"1": "cp932", "2": "cp950", "3": "cp949", "4": "johab", "5": "gbk"}


def unescape(text):
    def one(m):
        if m.group(1):
            return chr(int(m.group(1), 16))
        code = int(m.group(3), 16)
        raw = bytes([code >> 8, code & 0xFF]) if code > 0xFF else bytes([code])
        try:
            return raw.decode(MBCS[m.group(2)])
        except UnicodeDecodeError:
            return m.group(0)
    return ESCAPE.sub(one, text) if "\\" in text else text


def norm_handle(h):
    s = str(h).strip().upper().lstrip("0")
    return s or "0"


TABLES = {"layers": "LAYER", "linetypes": "LTYPE", "styles": "STYLE", "dimstyles": "DIMSTYLE",
          "appids": "APPID", "ucs": "UCS", "views": "VIEW", "viewports": "VPORT"}


def file_contents(path):
    """What the file itself holds, as against what ezdxf adds on loading:
    the handles its objects carry (the first 5 group, 105 for DIMSTYLE,
    before the first subclass marker) and its table records by type and
    name (case folded)."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
    handles, records = set(), set()
    kind, seen, section, expect_name = "", True, "", False
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].rstrip("\r").strip()
        if code == "0":
            kind, seen = value.upper(), False
            expect_name = kind == "SECTION"
            continue
        if code == "2" and expect_name:
            section, expect_name = value.upper(), False
            continue
        if section == "TABLES" and code == "2" and kind != "TABLE":
            records.add((kind, value.casefold()))
        if seen or section == "HEADER":
            continue
        if code in ("100", "1001"):
            seen = True
        elif code == ("105" if kind == "DIMSTYLE" else "5"):
            handles.add(norm_handle(value))
            seen = True
    return handles, records


MADE = "<made>"  # a handle of an object ezdxf or the host made for a file without it


class Comparer:
    def __init__(self, rel, in_file, moved):
        self.rel = rel
        self.in_file = in_file
        self.moved = moved
        self.problems = []

    def handle(self, h):
        """A handle of the original file as it is; one of an object made
        for a file that lacked it (by ezdxf or by the host) as MADE."""
        if not self.in_file:
            return "<handle>"
        n = norm_handle(h)
        return n if n == "0" or n in self.in_file else MADE

    def reals_equal(self, a, b):
        if a == b or (math.isnan(a) and math.isnan(b)):
            return True
        # Relative to the values, or to the drawing unit for values near zero.
        return self.rel > 0 and abs(a - b) <= self.rel * max(abs(a), abs(b), 1.0)

    def tag(self, t, depth):
        if t.code in HANDLE_CODES and isinstance(t.value, str):
            return ("tag", t.code, self.handle(t.value))
        if t.code in NAME_CODES and isinstance(t.value, str):
            return ("tag", t.code, unescape(t.value).casefold())
        return ("tag", t.code, self.value(t.value, depth + 1))

    def app_data(self, groups, depth):
        """Application groups by name: their order in the file is no field."""
        return {str(g[0].value): [self.value(t, depth + 1) for t in g] for g in groups if len(g)}

    def value(self, v, depth=0):
        """A plain form of what ezdxf holds: numbers, strings, lists and
        dicts, with links to other entities as their handles."""
        if depth > MAX_DEPTH:
            return "<deep>"
        if v is None or isinstance(v, (bool, int, float)):
            return v
        if isinstance(v, str):
            return unescape(v)
        if isinstance(v, enum.Enum):
            return v.value
        if type(v).__name__ in ("Vec2", "Vec3"):
            return list(v)
        if isinstance(v, DXFEntity):
            return ("entity", self.handle(v.dxf.get("handle", "")))
        if isinstance(v, DXFTag):
            return self.tag(v, depth)
        if isinstance(v, ExtendedTags):
            # The first subclass holds placeholders (102) of where the
            # application groups stood; the entity's (second) subclass, of
            # an entity moved, a proxy picture (92, 310) that no longer fits.
            def kept(i, t):
                return t.code != 102 and not (self.moved and i == 1 and t.code in (92, 310))
            subclasses = [[self.value(t, depth + 1) for t in s if kept(i, t)] for i, s in enumerate(v.subclasses)]
            return ("xtags", subclasses, self.value(v.xdata, depth + 1), self.app_data(v.appdata, depth),
                    self.value(v.embedded_objects, depth + 1))
        if isinstance(v, (list, tuple, array.array, Tags)):
            return [self.value(x, depth + 1) for x in v]
        if isinstance(v, (set, frozenset)):
            return sorted((self.value(x, depth + 1) for x in v), key=repr)
        if isinstance(v, dict):
            # Entries naming made objects (a dictionary's ACAD_LAYOUT
            # that ezdxf or the host added) are no part of the file.
            out = {str(k): self.value(x, depth + 1) for k, x in v.items() if k not in LINK_KEYS}
            return {k: x for k, x in out.items() if x != ("entity", MADE)}
        if hasattr(v, "tolist"):  # numpy arrays
            return self.value(v.tolist(), depth + 1)
        fields = {}
        for cls in type(v).__mro__:
            for slot in getattr(cls, "__slots__", ()):
                if slot not in LINK_KEYS and hasattr(v, slot):
                    fields[slot] = getattr(v, slot)
        fields.update({k: x for k, x in getattr(v, "__dict__", {}).items() if k not in LINK_KEYS})
        if not fields and hasattr(v, "__iter__"):
            return [self.value(x, depth + 1) for x in v]
        return (type(v).__name__, {k: self.value(x, depth + 1) for k, x in fields.items()})

    def same(self, a, b):
        number = (int, float)
        if isinstance(a, float) or isinstance(b, float):
            if isinstance(a, number) and isinstance(b, number) and not isinstance(a, bool) \
                    and not isinstance(b, bool):
                return self.reals_equal(float(a), float(b))
            return False
        if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
            return len(a) == len(b) and all(self.same(x, y) for x, y in zip(a, b))
        if isinstance(a, dict) and isinstance(b, dict):
            return a.keys() == b.keys() and all(self.same(a[k], b[k]) for k in a)
        return a == b

    def report(self, where, what, a, b):
        def short(x):
            s = repr(x)
            return s if len(s) <= 200 else s[:197] + "..."
        self.problems.append(f"{where} {what}: original {short(a)}, saved {short(b)}")

    def attribute(self, entity, name):
        v = entity.dxf.get_default(name)
        attr = entity.DXFATTRIBS.get(name)
        code = attr.code if attr else 0
        if v is not None and (name in ("handle", "owner") or code in HANDLE_CODES):
            return self.handle(v)
        if isinstance(v, str) and code in NAME_CODES:
            return unescape(v).casefold()
        return self.value(v)

    def entity(self, where, a, b, groups_of, owners, own_handle):
        if a.dxftype() != b.dxftype():
            self.report(where, "type", a.dxftype(), b.dxftype())
            return
        names = set(a.dxf.all_existing_dxf_attribs()) | set(b.dxf.all_existing_dxf_attribs())
        if not own_handle:
            names.discard("handle")
        for name in sorted(names):
            va, vb = self.attribute(a, name), self.attribute(b, name)
            if self.same(va, vb) or va == MADE:
                continue
            # A record, BLOCK or ENDBLK whose owner was not its table or
            # block record belongs to it after reading.
            if name == "owner" and vb == owners.get(id(b)) and va != owners.get(id(a)):
                continue
            self.report(where, name, va, vb)
        ra = {self.handle(h) for h in (a.reactors.get() if a.reactors else [])}
        rb = {self.handle(h) for h in (b.reactors.get() if b.reactors else [])}
        if ra - rb or (rb - ra) - groups_of(b):
            self.report(where, "reactors", sorted(ra), sorted(rb))
        skip = {"doc", "dxf", "reactors"} | ({"proxy_graphic"} if self.moved else set())
        for key in sorted((set(a.__dict__) | set(b.__dict__)) - skip):
            va, vb = self.value(getattr(a, key, None)), self.value(getattr(b, key, None))
            if not self.same(va, vb):
                self.report(where, key, va, vb)


def load(path):
    try:
        return ezdxf.readfile(path)
    except Exception as exc:  # a file ezdxf cannot load is the answer
        print(f"{path}: cannot be loaded: {exc}")
        sys.exit(2)


def structural_owners(doc, cmp):
    """Table records by their table's handle, BLOCK and ENDBLK by their
    block record's."""
    out = {}
    for table_name in TABLES:
        table = getattr(doc, table_name, None)
        for rec in table if table is not None else []:
            out[id(rec)] = cmp.handle(table.head.dxf.handle)
    for rec in doc.block_records:
        for e in (rec.block, rec.endblk):
            if e is not None:
                out[id(e)] = cmp.handle(rec.dxf.handle)
    return out


def places(doc):
    """Entities by where they stand: a block's n-th entity and its
    sub-entities after it, a table's records by name."""
    out = {}
    for table_name, kind in TABLES.items():
        table = getattr(doc, table_name, None)
        for rec in table if table is not None else []:
            out[(kind, rec.dxf.get("name", "").casefold())] = rec
    for block in doc.blocks:
        name = block.name.casefold()
        n = 0
        for e in block:
            subs = list(e.vertices) if e.dxftype() == "POLYLINE" else \
                list(e.attribs) if e.dxftype() == "INSERT" else []
            seqend = getattr(e, "seqend", None)
            for item in [e] + subs + ([seqend] if subs and seqend is not None else []):
                out[(name, n)] = item
                n += 1
    return out


def main(argv):
    rel = 0.0
    args = list(argv[1:])
    if "--rel" in args:
        i = args.index("--rel")
        rel = float(args[i + 1])
        del args[i:i + 2]
    moved = "--moved" in args
    if moved:
        args.remove("--moved")
    original, saved = load(args[0]), load(args[1])
    in_file, records = file_contents(args[0])
    cmp = Comparer(rel, in_file, moved)
    owners = {**structural_owners(original, cmp), **structural_owners(saved, cmp)}

    members = {}
    for g in saved.objects.query("GROUP"):
        for m in g:
            members.setdefault(id(m), set()).add(cmp.handle(g.dxf.handle))

    def groups_of(entity):
        return members.get(id(entity), set())

    saved_by_handle = {norm_handle(h): e for h, e in saved.entitydb.items()}
    for h, a in original.entitydb.items():
        if norm_handle(h) not in in_file:
            continue
        b = saved_by_handle.get(norm_handle(h))
        where = f"{a.dxftype()} {h}"
        if b is None:
            cmp.problems.append(f"{where}: not in the saved file")
        else:
            cmp.entity(where, a, b, groups_of, owners, True)
    saved_places = places(saved)
    for key, a in places(original).items():
        if in_file and norm_handle(a.dxf.get("handle", "")) in in_file:
            continue
        if key[0] in TABLES.values() and key not in records:
            continue  # made by ezdxf for a file without it
        b = saved_places.get(key)
        where = f"{a.dxftype()} at {key}"
        if b is None:
            cmp.problems.append(f"{where}: not in the saved file")
        else:
            cmp.entity(where, a, b, groups_of, owners, False)
    # The solid models of R2013 and later files, which their 3DSOLID, REGION
    # and BODY entities name by handle.
    acds = [cmp.value(e) for e in original.acdsdata.entities], [cmp.value(e) for e in saved.acdsdata.entities]
    if not cmp.same(*acds):
        cmp.report("ACDSDATA", "section", *acds)
    for p in cmp.problems:
        print(p)
    return 1 if cmp.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
