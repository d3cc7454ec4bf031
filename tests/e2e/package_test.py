"""What `cmake --install` and the Debian package put where, and that the
program they carry runs: --version and a seeded --print."""
import glob
import gzip
import os
import subprocess
import tempfile
import unittest

from screens import SEEDED_POEM, SEEDED_SECONDS

BUILD = os.environ.get("GROLK_BUILD_DIR", "")
PACKAGES = os.environ.get("GROLK_PACKAGE_DIR", "")
VERSION = os.environ.get("GROLK_VERSION", "")
PAGE = os.environ.get("GROLK_MANUAL_PAGE", "")


class InstalledTreeTestCase(unittest.TestCase):
    """Checks on a tree of installed files, under self.root."""

    def setUp(self):
        if not (BUILD and VERSION and PAGE):
            self.skipTest("GROLK_BUILD_DIR, GROLK_VERSION or GROLK_MANUAL_PAGE is not set")
        folder = tempfile.TemporaryDirectory(prefix="grolk-install-")
        self.addCleanup(folder.cleanup)
        self.root = folder.name

    def assertProgramRuns(self, program):
        version = subprocess.run([program, "--version"], capture_output=True, text=True,
                                 timeout=10)
        self.assertEqual((version.returncode, version.stdout), (0, f"grolk {VERSION}\n"))
        poem = subprocess.run([program, "--print", "--seed", SEEDED_SECONDS],
                              capture_output=True, text=True, timeout=10)
        self.assertEqual((poem.returncode, poem.stdout), (0, "\n".join(SEEDED_POEM[:4]) + "\n"))

    def assertDocuments(self, prefix):
        with open(PAGE, "rb") as page, gzip.open(f"{prefix}/share/man/man6/grolk.6.gz") as packed:
            self.assertEqual(packed.read(), page.read())
        with gzip.open(f"{prefix}/share/doc/grolk/changelog.gz", "rt") as changelog:
            self.assertTrue(changelog.readline().startswith(f"grolk ({VERSION}) "))
        self.assertTrue(os.path.isfile(f"{prefix}/share/doc/grolk/copyright"))


class InstallTest(InstalledTreeTestCase):
    def test_install_puts_program_page_and_documents_in_place(self):
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.root], check=True,
                       capture_output=True, timeout=120)
        self.assertProgramRuns(f"{self.root}/bin/grolk")
        self.assertDocuments(self.root)


class PackageTest(InstalledTreeTestCase):
    def setUp(self):
        super().setUp()
        found = glob.glob(os.path.join(PACKAGES, f"grolk_{VERSION}_*.deb"))
        self.assertEqual(len(found), 1, f"no single package in {PACKAGES!r}: {found}")
        self.package = found[0]

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.package, name], check=True,
                              capture_output=True, text=True, timeout=30).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "grolk")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "games")
        self.assertIn("libc6 (>= ", self.field("Depends"))
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        self.assertIn("nonsense poetry", self.field("Description"))

    def test_unpacked_program_runs(self):
        subprocess.run(["dpkg-deb", "-x", self.package, self.root], check=True, timeout=30)
        program = f"{self.root}/usr/games/grolk"
        self.assertProgramRuns(program)
        self.assertDocuments(f"{self.root}/usr")
        sections = subprocess.run(["readelf", "--section-headers", program], check=True,
                                  capture_output=True, text=True, timeout=30).stdout
        self.assertNotIn(".symtab", sections, "the program is not stripped")

    def test_lintian_finds_no_errors(self):
        result = subprocess.run(["lintian", self.package], capture_output=True, text=True,
                                timeout=300)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout)


if __name__ == "__main__":
    unittest.main()
