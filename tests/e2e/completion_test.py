"""The shell completions, each run by its own shell in a terminal emulator
(tmux): laid out as they are installed, with the program beside them,
found where that shell looks, and completing "grolk --sp" to
"grolk --speed" on Tab; bash lists the short options too."""
import os
import shutil
import tempfile
import unittest

from package_test import COMPLETIONS, SOURCE
from screens import BINARY
from tmux_server import TmuxServer


def shell_command(shell, prefix):
    """The interactive shell, with a bare environment, the program and its
    completions under `prefix` (on PATH and XDG_DATA_DIRS), and the lines to
    type before completing."""
    share = os.path.join(prefix, "share")
    environment = ["env", "-i", f"PATH={prefix}/bin:{os.environ.get('PATH', '/usr/bin:/bin')}",
                   f"HOME={prefix}/home", "TERM=screen", f"XDG_DATA_DIRS={share}"]
    if shell == "bash":
        # bash-completion loads a command's completions from XDG_DATA_DIRS on first use.
        return ([*environment, "PS1=$ ", "bash", "--norc", "--noprofile", "-i"],
                ["source /usr/share/bash-completion/bash_completion"])
    if shell == "zsh":
        return ([*environment, "zsh", "-f", "-i"],
                [f"fpath=({share}/zsh/vendor-completions $fpath); autoload -U compinit; "
                 "compinit -u -D"])
    # fish reads vendor_completions.d under each of XDG_DATA_DIRS, for a
    # command it finds on PATH.
    return ([*environment, "fish", "--private"], [])


class CompletionTest(unittest.TestCase):
    def setUp(self):
        if not BINARY:
            self.skipTest("GROLK_BINARY is not set")
        # A shell may still write into its home as it is killed.
        folder = tempfile.TemporaryDirectory(prefix="grolk-completion-",
                                             ignore_cleanup_errors=True)
        self.addCleanup(folder.cleanup)
        self.prefix = folder.name
        os.makedirs(os.path.join(self.prefix, "home"))
        os.makedirs(os.path.join(self.prefix, "bin"))
        os.symlink(BINARY, os.path.join(self.prefix, "bin", "grolk"))
        for installed, source in COMPLETIONS.values():
            target = os.path.join(self.prefix, "share", installed)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(SOURCE, source), target)

    def test_each_shell_completes_an_abbreviated_option(self):
        for shell in COMPLETIONS:
            with self.subTest(shell=shell):
                if not shutil.which(shell) or (
                        shell == "bash" and not os.path.exists("/usr/share/bash-completion")):
                    self.skipTest(f"{shell} or its completion framework is not installed")
                command, setup = shell_command(shell, self.prefix)
                terminal = TmuxServer(f"grolk-{shell}-")
                self.addCleanup(terminal.close)
                terminal.start(80, 25, *command)
                # The shell reads what is typed in order, once it is ready.
                for line in setup:
                    terminal.type(line)
                    terminal.press("Enter")
                terminal.type("grolk --sp")
                terminal.press("Tab")
                terminal.wait_for_text("grolk --speed")
                if shell == "bash":
                    # A lone dash lists the short options beside the long ones.
                    terminal.press("C-u")
                    terminal.type("grolk -")
                    terminal.press("Tab")
                    terminal.press("Tab")
                    terminal.wait_for_text("-V")


if __name__ == "__main__":
    unittest.main()
