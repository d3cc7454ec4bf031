"""What `cmake --install` and the Debian package put where, in the build's
install folders and with the install rules' modes, and that the program
they carry runs: --version and a seeded --print; upstream's documents in
an install, Debian's in the package, lintian's and mandoc's verdicts, and a
second build of both packages from another folder that gives the same
bytes; the RPM package's header, files, licence and rpmlint's verdict."""
import email.utils
import glob
import gzip
import io
import os
import shutil
import stat
import subprocess
import tarfile
import tempfile
import unittest

from screens import SEEDED_POEM, SEEDED_SECONDS

BUILD = os.environ.get("GROLK_BUILD_DIR", "")
PACKAGES = os.environ.get("GROLK_PACKAGE_DIR", "")
VERSION = os.environ.get("GROLK_VERSION", "")
PAGE = os.environ.get("GROLK_MANUAL_PAGE", "")
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Each shell's completions: where they are installed in the data folder,
# and their file in the sources.
COMPLETIONS = {
    "bash": ("bash-completion/completions/grolk", "completions/grolk.bash"),
    "zsh": ("zsh/vendor-completions/_grolk", "completions/_grolk"),
    "fish": ("fish/vendor_completions.d/grolk.fish", "completions/grolk.fish"),
}

# What rpmlint 2.4 reports of any package on Debian, where it has no
# distribution's settings and Debian's rpm no distribution's macros: it
# knows no licence's name (its list of valid ones is empty), expects manual
# pages compressed by bzip2, finds no signature on a package that whoever
# publishes it signs, takes a manual page's section for part of its name,
# asks for the Group and BuildRoot tags that Fedora has dropped and rpm has
# ignored since 4.6, and finds the symbols that Debian's rpm leaves in a
# program (it strips only the debug information, where a distribution's
# moves it into a debuginfo package and strips the rest).
RPMLINT_WITHOUT_A_DISTRIBUTION = {"E: no-signature", "W: invalid-license MIT",
                                  "W: manpage-not-compressed bz2", "W: no-manual-page-for-binary",
                                  "W: no-buildroot-tag", "E: no-group-tag",
                                  "W: unstripped-binary-or-object"}

# The build settings that a second build of the package takes from the first.
BUILD_SETTINGS = ("CMAKE_CXX_COMPILER", "CMAKE_BUILD_TYPE", "CMAKE_CXX_FLAGS",
                  "CMAKE_EXE_LINKER_FLAGS", "CMAKE_MAKE_PROGRAM", "CMAKE_INSTALL_BINDIR",
                  "CMAKE_INSTALL_DATADIR", "CMAKE_INSTALL_MANDIR", "CMAKE_INSTALL_DOCDIR",
                  "GROLK_MAINTAINER", "GROLK_HARDENING", "GROLK_PORTABLE_POSIX")


def read_file(path, mode="r"):
    with open(path, mode) as file:
        return file.read()


def cache_entries(build):
    """The build folder's CMake cache as a dict of names to values."""
    entries = {}
    for line in read_file(os.path.join(build, "CMakeCache.txt")).splitlines():
        name, separator, value = line.partition("=")
        if separator and not line.startswith(("#", "//")):
            entries[name.split(":")[0]] = value
    return entries


# The build's install folders under its prefix.
FOLDERS = {kind: os.environ.get(f"GROLK_INSTALL_{kind.upper()}DIR", "")
           for kind in ("bin", "man", "data", "doc")}


def rpmlint_findings(path):
    """What plain rpmlint, with no settings of grolk's own, reports of the
    package `path` beyond RPMLINT_WITHOUT_A_DISTRIBUTION."""
    result = subprocess.run(["rpmlint", path], capture_output=True, text=True, timeout=120)
    findings = [line.split(": ", 1)[1] for line in result.stdout.splitlines()
                if line.startswith("grolk") and (": E: " in line or ": W: " in line)]
    return [finding for finding in findings
            if not any(finding.startswith(known) for known in RPMLINT_WITHOUT_A_DISTRIBUTION)]


def lintian_tags(package):
    """Every tag lintian gives the Debian package `package`: errors,
    warnings, pedantic notes and informational tags (the hardening tags
    and binary-has-unneeded-section among them)."""
    result = subprocess.run(["lintian", "--pedantic", "-I", "-E", package],
                            capture_output=True, text=True, timeout=300)
    if result.returncode not in (0, 1):
        raise AssertionError(f"lintian failed: {result.stdout}{result.stderr}")
    return [line for line in result.stdout.splitlines()
            if line[:3] in ("E: ", "W: ", "I: ", "P: ", "X: ", "C: ")]


def find_package(folder, pattern=f"grolk_{VERSION}-*_*.deb"):
    found = glob.glob(os.path.join(folder, pattern))
    if len(found) != 1:
        raise AssertionError(f"no single package in {folder!r}: {found}")
    return found[0]


class InstalledTreeTestCase(unittest.TestCase):
    """Checks on a tree of installed files, under self.root."""

    def setUp(self):
        if not (BUILD and VERSION and PAGE and all(FOLDERS.values())):
            self.skipTest("GROLK_BUILD_DIR, GROLK_VERSION, GROLK_MANUAL_PAGE or "
                          "GROLK_INSTALL_<kind>DIR is not set")
        folder = tempfile.TemporaryDirectory(prefix="grolk-install-")
        self.addCleanup(folder.cleanup)
        self.root = folder.name
        self.folders = FOLDERS

    def assertProgramRuns(self, program):
        version = subprocess.run([program, "--version"], capture_output=True, text=True,
                                 timeout=10)
        self.assertEqual((version.returncode, version.stdout.splitlines()[0]),
                         (0, f"grolk {VERSION}"))
        poem = subprocess.run([program, "--print", "--seed", SEEDED_SECONDS],
                              capture_output=True, text=True, timeout=10)
        self.assertEqual((poem.returncode, poem.stdout), (0, "\n".join(SEEDED_POEM[:4]) + "\n"))

    def assertPageAndCompletions(self, prefix):
        with gzip.open(f"{prefix}/{self.folders['man']}/man6/grolk.6.gz") as packed:
            self.assertEqual(packed.read(), read_file(PAGE, "rb"))
        for installed, source in COMPLETIONS.values():
            self.assertEqual(read_file(f"{prefix}/{self.folders['data']}/{installed}"),
                             read_file(os.path.join(SOURCE, source)), installed)

    def assertModes(self, program):
        """The program and every folder under self.root 0755, every other
        file 0644, whatever the sources' modes and the umask were."""
        modes = {}
        for folder, _, files in os.walk(self.root):
            paths = [os.path.join(folder, name) for name in files]
            for path in paths + ([folder] if folder != self.root else []):
                if not os.path.islink(path):
                    modes[os.path.relpath(path, self.root)] = stat.S_IMODE(os.lstat(path).st_mode)
        expected = {path: 0o755 if path == os.path.relpath(program, self.root) or
                    os.path.isdir(os.path.join(self.root, path)) else 0o644 for path in modes}
        self.assertEqual({path: oct(mode) for path, mode in modes.items()},
                         {path: oct(mode) for path, mode in expected.items()})

    def assertMachineReadableCopyright(self, documents):
        """The copyright in DEP-5 form, its licence LICENSE's text."""
        header, files = read_file(f"{documents}/copyright").split("\n\n", 1)
        self.assertRegex(header, r"^Format: https://www\.debian\.org/doc/packaging-manuals/"
                                 r"copyright-format/1\.0/\nUpstream-Name: grolk\n"
                                 r"Upstream-Contact: \S+\nSource: \S+$")
        licence = read_file(os.path.join(SOURCE, "LICENSE"))
        holder = licence.split("\n")[2].removeprefix("Copyright (c) ")
        text = licence.split("\n\n", 2)[2].rstrip("\n")
        field_text = "\n".join(" " + (line or ".") for line in text.split("\n"))
        self.assertEqual(files, f"Files: *\nCopyright: {holder}\nLicense: Expat\n{field_text}\n")


class InstallTest(InstalledTreeTestCase):
    def test_install_puts_program_page_and_upstream_documents_in_place(self):
        """Into DESTDIR under another prefix, with a umask that lets the
        group write, as a packager's may: upstream's documents only."""
        subprocess.run(["cmake", "--install", BUILD, "--prefix", "/opt/grolk"], check=True,
                       capture_output=True, timeout=120, env={**os.environ, "DESTDIR": self.root},
                       preexec_fn=lambda: os.umask(0o002))
        prefix = f"{self.root}/opt/grolk"
        program = f"{prefix}/{self.folders['bin']}/grolk"
        self.assertProgramRuns(program)
        self.assertPageAndCompletions(prefix)
        documents = f"{prefix}/{self.folders['doc']}"
        self.assertEqual(sorted(os.listdir(documents)), ["CHANGELOG.md", "LICENSE"])
        for name in os.listdir(documents):
            self.assertEqual(read_file(f"{documents}/{name}"), read_file(os.path.join(SOURCE, name)))
        self.assertModes(program)


class PackageTest(InstalledTreeTestCase):
    def setUp(self):
        super().setUp()
        self.package = find_package(PACKAGES)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.package, name], check=True,
                              capture_output=True, text=True, timeout=30).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "grolk")
        self.assertRegex(self.field("Version"), rf"^{VERSION}-\d+$")
        self.assertEqual(self.field("Section"), "games")
        self.assertIn("libc6 (>= ", self.field("Depends"))
        self.assertEqual(self.field("Maintainer"), cache_entries(BUILD)["GROLK_MAINTAINER"])
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        self.assertRegex(self.field("Homepage"), r"^https://\S+$")
        self.assertIn("nonsense poetry", self.field("Description"))

    def test_unpacked_program_runs(self):
        subprocess.run(["dpkg-deb", "-x", self.package, self.root], check=True, timeout=30)
        program = f"{self.root}/usr/games/grolk"
        self.assertProgramRuns(program)
        self.assertPageAndCompletions(f"{self.root}/usr")
        self.assertModes(program)
        # Debian's documents: the copyright for LICENSE, and the upstream
        # changelog as changelog.gz beside the package's own.
        documents = f"{self.root}/usr/{self.folders['doc']}"
        self.assertEqual(sorted(os.listdir(documents)),
                         ["changelog.Debian.gz", "changelog.gz", "copyright"])
        self.assertMachineReadableCopyright(documents)
        with gzip.open(f"{documents}/changelog.gz", "rt") as changelog:
            self.assertEqual(changelog.read(), read_file(os.path.join(SOURCE, "CHANGELOG.md")))
        with gzip.open(f"{documents}/changelog.Debian.gz", "rt") as changelog:
            self.assertTrue(changelog.readline().startswith(f"grolk ({VERSION}-"))
        sections = subprocess.run(["readelf", "--section-headers", program], check=True,
                                  capture_output=True, text=True, timeout=30).stdout
        self.assertNotIn(".symtab", sections, "the program is not stripped")
        if shutil.which("mandoc"):
            lint = subprocess.run(["mandoc", "-Tlint",
                                   f"{self.root}/usr/{self.folders['man']}/man6/grolk.6.gz"],
                                  capture_output=True, text=True, timeout=30)
            self.assertEqual((lint.returncode, lint.stdout + lint.stderr), (0, ""))

    def test_lintian_finds_nothing(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        self.assertEqual(lintian_tags(self.package), [])


class ReproducibleBuildTest(InstalledTreeTestCase):
    """A second build folder, outside the first, makes the same packages."""

    def build_packages(self, environment):
        """Configures and builds the program in a fresh folder with the first
        build's settings, then packages it: the packages' folder."""
        settings = cache_entries(BUILD)
        build = os.path.join(self.root, "build")
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-G", settings["CMAKE_GENERATOR"],
                        "-DBUILD_TESTING=OFF",
                        *(f"-D{name}={settings[name]}" for name in BUILD_SETTINGS
                          if name in settings)],
                       check=True, capture_output=True, timeout=120)
        subprocess.run(["cmake", "--build", build], check=True, capture_output=True, timeout=300)
        return self.package(build, os.path.join(self.root, "package"), environment)

    def package(self, build, folder, environment, generators="DEB;RPM"):
        if not shutil.which("rpmbuild"):
            generators = "DEB"
        subprocess.run(["cpack", "-G", generators, "-B", folder], cwd=build, env=environment,
                       check=True, capture_output=True, timeout=120)
        return folder

    def test_a_second_build_folder_gives_the_same_packages(self):
        # Built with the environment package.build had: the same SOURCE_DATE_EPOCH, or none.
        second = self.build_packages(os.environ)
        patterns = [f"grolk_{VERSION}-*_*.deb"]
        if shutil.which("rpmbuild"):
            patterns.append(f"grolk-{VERSION}-*.rpm")
        for pattern in patterns:
            self.assertEqual(read_file(find_package(second, pattern), "rb"),
                             read_file(find_package(PACKAGES, pattern), "rb"), pattern)
        # With no SOURCE_DATE_EPOCH, the files bear the changelog's newest date.
        environment = {name: value for name, value in os.environ.items()
                       if name != "SOURCE_DATE_EPOCH"}
        undated = find_package(self.package(os.path.join(self.root, "build"),
                                            os.path.join(self.root, "undated"), environment, "DEB"))
        unpacked = os.path.join(self.root, "unpacked")
        subprocess.run(["dpkg-deb", "-x", undated, unpacked], check=True, timeout=30)
        with gzip.open(f"{unpacked}/usr/{self.folders['doc']}/changelog.Debian.gz",
                       "rt") as changelog:
            trailer = next(line for line in changelog if line.startswith(" -- "))
        changelog_time = email.utils.parsedate_to_datetime(trailer.split("  ")[-1]).timestamp()
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", undated], check=True,
                              capture_output=True, timeout=30).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as members:
            self.assertEqual({member.mtime for member in members}, {int(changelog_time)})


class RpmPackageTest(unittest.TestCase):
    """The RPM package: the program in the configured binary folder, the
    licence marked as one, the package's own files and folders only, not
    relocatable, and nothing for plain rpmlint to report."""

    def setUp(self):
        if not (BUILD and VERSION and PACKAGES and all(FOLDERS.values())):
            self.skipTest("GROLK_BUILD_DIR, GROLK_VERSION, GROLK_PACKAGE_DIR or "
                          "GROLK_INSTALL_<kind>DIR is not set")
        if not shutil.which("rpmbuild"):
            self.skipTest("rpmbuild is not installed")
        self.package = find_package(PACKAGES, f"grolk-{VERSION}-*.rpm")

    def query(self, *options):
        return subprocess.run(["rpm", "-qp", *options, self.package], check=True,
                              capture_output=True, text=True, timeout=30).stdout

    def test_header_names_licence_packager_and_changelog(self):
        header = self.query("--queryformat", "%{LICENSE}|%{PACKAGER}|%{URL}|%{PREFIXES}")
        self.assertEqual(header, f"MIT|{cache_entries(BUILD)['GROLK_MAINTAINER']}|"
                                 "https://grolk.example.org/|(none)")
        self.assertIn("nonsense poetry", self.query("--queryformat", "%{SUMMARY}"))
        self.assertIn("in stanzas", self.query("--queryformat", "%{DESCRIPTION}"))
        self.assertRegex(self.query("--changelog").splitlines()[0],
                         rf"^\* \w{{3}} \w{{3}} +\d+ \d{{4}} [^<>]+ <[^<>]+> - {VERSION}-\d+$")

    def test_files_are_the_package_own(self):
        folders = {kind: f"/usr/{folder}" for kind, folder in FOLDERS.items()}
        files = [path for path in self.query("--list").splitlines()
                 if not path.startswith("/usr/lib/.build-id")]
        licences = f"{folders['data']}/licenses/grolk"
        self.assertEqual(sorted(files), sorted([
            f"{folders['bin']}/grolk", f"{folders['man']}/man6/grolk.6.gz",
            folders["doc"], f"{folders['doc']}/CHANGELOG.md", licences, f"{licences}/LICENSE",
            *(f"{folders['data']}/{installed}" for installed, _ in COMPLETIONS.values())]))
        self.assertEqual(self.query("--licensefiles").split(), [f"{licences}/LICENSE"])

    def test_rpmlint_finds_nothing(self):
        if not shutil.which("rpmlint"):
            self.skipTest("rpmlint is not installed")
        self.assertEqual(rpmlint_findings(self.package), [])


if __name__ == "__main__":
    unittest.main()
