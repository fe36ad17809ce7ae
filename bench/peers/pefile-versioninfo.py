#!/usr/bin/python3
"""The peer of `telva-cli version-info`: reads the same version fields of every file named
with Debian's python3-pefile and prints one JSON object a line."""
import json
import sys

import pefile

FIELDS = ("CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
          "OriginalFilename", "ProductName", "ProductVersion")
RESOURCE = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]


def read(path):
    line = {"file": path, "has_version_info": False, "translation": ""}
    try:
        pe = pefile.PE(path, fast_load=True)
        pe.parse_data_directories(directories=[RESOURCE])
    except (OSError, pefile.PEFormatError):
        return line
    for infos in getattr(pe, "FileInfo", None) or []:
        for info in infos:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    line["has_version_info"] = True
                    line["translation"] = line["translation"] or table.LangID.decode("ascii", "replace")
                    for key, value in table.entries.items():
                        name = key.decode("utf-8", "replace")
                        if name in FIELDS and name not in line:
                            line[name] = value.decode("utf-8", "replace")
    pe.close()
    return line


def main():
    out = sys.stdout
    for path in sys.argv[1:]:
        out.write(json.dumps(read(path)) + "\n")


if __name__ == "__main__":
    main()
