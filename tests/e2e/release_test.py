"""The release: the tarball that `dist` makes, the same bytes from another
build folder and only the files git tracks, and that tarball built the
distributions' way with every test run: by Debian's dh from a minimal
debian/ into a package lintian finds nothing in, and by rpmbuild from the
upstream's RPM build file into a package plain rpmlint finds nothing in."""
import datetime
import email.utils
import os
import shutil
import subprocess
import tarfile
import tempfile
import unittest

from package_test import (BUILD, SOURCE, VERSION, cache_entries, find_package, lintian_tags,
                          read_file, rpmlint_findings)

NAME = f"grolk-{VERSION}"
TARBALL = os.path.join(BUILD, f"{NAME}.tar.gz")
# The inner builds' own parallelism, beside the other tests that run meanwhile.
INNER_JOBS = "4"


def changelog_epoch():
    """The midnight (UTC) that begins the newest release's day."""
    heading = next(line for line in read_file(os.path.join(SOURCE, "CHANGELOG.md")).splitlines()
                   if line.startswith("## "))
    day = datetime.date.fromisoformat(heading.rsplit("(", 1)[1].rstrip(")"))
    return int(datetime.datetime(day.year, day.month, day.day,
                                 tzinfo=datetime.timezone.utc).timestamp())


class ReleaseTestCase(unittest.TestCase):
    def setUp(self):
        if not (BUILD and VERSION):
            self.skipTest("GROLK_BUILD_DIR or GROLK_VERSION is not set")
        folder = tempfile.TemporaryDirectory(prefix="grolk-release-")
        self.addCleanup(folder.cleanup)
        self.root = folder.name

    def unpack(self):
        """The release tarball unpacked under self.root, every file group
        writable as in a tarball that git archive makes, so that the
        packages built from it show any mode taken from the sources: its
        folder."""
        subprocess.run(["tar", "-xzf", TARBALL, "-C", self.root], check=True, timeout=60)
        source = os.path.join(self.root, NAME)
        for folder, _, files in os.walk(source):
            for path in [folder, *(os.path.join(folder, name) for name in files)]:
                os.chmod(path, os.stat(path).st_mode | 0o020)
        return source

    def run_logged(self, command, log_name, **options):
        """Runs `command`, its output into the build folder's
        release-logs/`log_name`, kept for a look after a failure; fails with
        the log's end when the command does. The log's text."""
        log_path = os.path.join(BUILD, "release-logs", log_name)
        os.makedirs(os.path.dirname(log_path), exist_ok=True)
        with open(log_path, "w") as log:
            result = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT, **options)
        log_text = read_file(log_path)
        self.assertEqual(result.returncode, 0, f"{log_path}:\n{log_text[-3000:]}")
        return log_text


class DistTest(ReleaseTestCase):
    def build_target(self, target):
        """Builds `target` in a second build folder, of the program alone:
        that folder."""
        build = os.path.join(self.root, "build")
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF"],
                       check=True, capture_output=True, timeout=120)
        subprocess.run(["cmake", "--build", build, "--target", target], check=True,
                       capture_output=True, timeout=120)
        return build

    def test_a_second_build_folder_makes_the_same_tarball_of_the_tracked_files(self):
        build = self.build_target("dist")
        self.assertEqual(read_file(os.path.join(build, f"{NAME}.tar.gz"), "rb"),
                         read_file(TARBALL, "rb"))
        tracked = subprocess.run(["git", "-C", SOURCE, "ls-files"], check=True, capture_output=True,
                                 text=True, timeout=30).stdout.split()
        with tarfile.open(TARBALL) as tarball:
            members = tarball.getmembers()
        self.assertEqual([member.name for member in members],
                         [f"{NAME}/{path}" for path in sorted(tracked)])
        self.assertEqual({(member.mtime, member.uid, member.gid) for member in members},
                         {(changelog_epoch(), 0, 0)})
        executable = {member.name for member in members if member.mode == 0o755}
        self.assertEqual({member.mode for member in members} - {0o644, 0o755}, set())
        self.assertIn(f"{NAME}/.ci/run", executable)

    def test_package_source_packs_the_sources_without_builds(self):
        build = self.build_target("package_source")
        with tarfile.open(os.path.join(build, f"{NAME}-Source.tar.gz")) as tarball:
            names = tarball.getnames()
        self.assertIn(f"{NAME}-Source/CMakeLists.txt", names)
        self.assertEqual([name for name in names if "/build/" in name or "/.git/" in name], [])


def debian_folder(maintainer):
    """A minimal debian/ for the release, as a packager writes it: the
    program in /usr/games, every hardening feature, the tests run by
    dh_auto_test, and upstream's LICENSE left to the copyright file, which
    is the one upstream makes for the .deb."""
    date = email.utils.formatdate(changelog_epoch(), usegmt=False)
    overrides = "".join(read_file(os.path.join(SOURCE, "packaging", name))
                        for name in ("lintian-overrides", "lintian-overrides-unchecked-calls"))
    return {
        "control": f"""Source: grolk
Section: games
Priority: optional
Maintainer: {maintainer}
Build-Depends: debhelper-compat (= 13), cmake, ninja-build, g++, libgtest-dev, libgmock-dev,
 python3, tmux
Standards-Version: 4.6.2
Homepage: https://grolk.example.org/
Rules-Requires-Root: no

Package: grolk
Architecture: any
Depends: ${{shlibs:Depends}}, ${{misc:Depends}}
Description: terminal program that recites endless nonsense poetry
 grolk asks for a reading speed, then types random sentences built from
 seven fixed word lists, one character at a time and in stanzas, until ESC
 is pressed.
""",
        "rules": f"""#!/usr/bin/make -f
export DEB_BUILD_MAINT_OPTIONS = hardening=+all
export CTEST_PARALLEL_LEVEL = {INNER_JOBS}

%:
\tdh $@ --buildsystem=cmake+ninja

override_dh_auto_configure:
\tdh_auto_configure -- -DCMAKE_INSTALL_BINDIR=games

# The copyright file carries the licence.
execute_after_dh_auto_install:
\trm debian/grolk/usr/share/doc/grolk/LICENSE
""",
        "changelog": f"""grolk ({VERSION}-1) unstable; urgency=medium

  * Package of upstream release {VERSION}.

 -- {maintainer}  {date}
""",
        "copyright": read_file(os.path.join(BUILD, "packaging", "debian", "copyright")),
        "grolk.lintian-overrides": overrides,
    }


class DebianTest(ReleaseTestCase):
    def test_dh_builds_a_package_lintian_finds_nothing_in_with_every_test_run(self):
        for tool in ("dpkg-buildpackage", "dh", "lintian"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed")
        source = self.unpack()
        os.makedirs(os.path.join(source, "debian"))
        for name, text in debian_folder(cache_entries(BUILD)["GROLK_MAINTAINER"]).items():
            with open(os.path.join(source, "debian", name), "w") as file:
                file.write(text)
        os.chmod(os.path.join(source, "debian", "rules"), 0o755)
        environment = {**os.environ, "DEB_BUILD_OPTIONS": f"parallel={INNER_JOBS}"}
        log = self.run_logged(["dpkg-buildpackage", "-b", "-us", "-uc"], "dh.log", cwd=source,
                              env=environment, timeout=1200)
        # Every test ran and passed, none skipped.
        self.assertRegex(log, r"100% tests passed, 0 tests failed out of \d+")
        self.assertNotIn("(Skipped)", log)
        # The caller's flags and the project's, each given once to the
        # compiler of main.cpp and the linker of the program.
        commands = [line for line in log.splitlines()
                    if (" -c " in line and line.endswith("/src/app/main.cpp"))
                    or " -o src/app/grolk " in line]
        self.assertEqual(len(commands), 2, "no compile or link command of the program in the log")
        for command in commands:
            options = [word for word in command.split() if word.startswith("-")]
            self.assertEqual([option for option in set(options) if options.count(option) > 1], [],
                             command)
        package = find_package(self.root, f"grolk_{VERSION}-1_*.deb")
        listing = subprocess.run(["dpkg-deb", "--contents", package], check=True,
                                 capture_output=True, text=True, timeout=30).stdout
        self.assertIn(" ./usr/games/grolk\n", listing)
        self.assertEqual(lintian_tags(package), [])


# Fedora's CMake macros as their package defines them in essence, which
# Debian's rpm lacks: configure into a folder of its own with the
# distribution's flags, build, install and test there; and its documents'
# and licences' folders named by the package alone.
CMAKE_MACROS = f"""
%_docdir_fmt %%{{NAME}}
%_vpath_builddir redhat-linux-build
%cmake %{{set_build_flags}}\\
cmake -S . -B %{{_vpath_builddir}} -DCMAKE_INSTALL_PREFIX:PATH=%{{_prefix}}
%cmake_build cmake --build %{{_vpath_builddir}} -j{INNER_JOBS} --verbose
%cmake_install DESTDIR=%{{buildroot}} cmake --install %{{_vpath_builddir}}
%ctest ctest --test-dir %{{_vpath_builddir}} --output-on-failure -j{INNER_JOBS}
"""


class RpmTest(ReleaseTestCase):
    def test_rpmbuild_builds_a_package_rpmlint_finds_nothing_in_with_every_test_run(self):
        for tool in ("rpmbuild", "rpmlint"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed")
        macros = os.path.join(self.root, "cmake.macros")
        with open(macros, "w") as file:
            file.write(CMAKE_MACROS)
        top = os.path.join(self.root, "rpmbuild")
        # The tarball among the sources, as its Source0 names it, and the
        # build file as the release has it.
        sources = os.path.join(top, "SOURCES")
        os.makedirs(sources)
        shutil.copy(TARBALL, sources)
        build_file = os.path.join(self.root, "grolk.rpmbuild")
        with tarfile.open(TARBALL) as tarball, open(build_file, "wb") as file:
            file.write(tarball.extractfile(f"{NAME}/packaging/grolk.rpmbuild").read())
        # Debian's rpm database holds none of the build requirements; the
        # packager is whoever builds, as with CPack's package.
        packager = cache_entries(BUILD)["GROLK_MAINTAINER"]
        log = self.run_logged(["rpmbuild", "-bb", "--nodeps", f"--load={macros}",
                               "--define", f"_topdir {top}", "--define", f"packager {packager}",
                               build_file], "rpmbuild.log", timeout=1200)
        self.assertRegex(log, r"100% tests passed, 0 tests failed out of \d+")
        self.assertNotIn("(Skipped)", log)
        package = find_package(os.path.join(top, "RPMS", "x86_64"), f"grolk-{VERSION}-1*.rpm")
        licences = subprocess.run(["rpm", "-qpL", package], check=True, capture_output=True,
                                  text=True, timeout=30).stdout.split()
        self.assertEqual(licences, ["/usr/share/licenses/grolk/LICENSE"])
        self.assertEqual(rpmlint_findings(package), [])


if __name__ == "__main__":
    unittest.main()
