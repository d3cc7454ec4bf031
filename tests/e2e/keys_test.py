"""Keys as the real program reads them in a terminal emulator: Alt keys,
terminal replies and long sequences are single keys that stop nothing and
type nothing."""
import time
import unittest

from screens import HINT, WARNING
from tmux_harness import ProgramTestCase, carries_on, ends_with_farewell

# What terminals send unasked or in reply to a query: an OSC colour reply
# ended by BEL, a DCS reply, an APC reply (both ended by ST), and a cursor
# position report with over-long parameters.
REPLIES = [
    b"\x1b]11;rgb:0000/0000/0000\x07",
    b"\x1bP1$r0;1m\x1b\\",
    b"\x1b_Gi=31;OK\x1b\\",
    b"\x1b[" + b"1" * 40 + b";1R",
]


def send_bytes(session, data):
    """Sends raw bytes to the program, exactly as given."""
    session.tmux("send-keys", "-H", *(f"{byte:02x}" for byte in data))


class AltKeysAndRepliesTest(ProgramTestCase):
    def test_alt_keys_and_replies_do_not_stop_the_poem(self):
        self.start_recital(speed="35")
        self.session.wait_for(lambda rows: rows[5], what="the first poem line")
        self.session.press("M-x")
        self.session.press("M-5")
        for reply in REPLIES:
            send_bytes(self.session, reply)
        before = self.session.rows()
        after = self.wait_for_more_poem(before)
        self.assertFalse(ends_with_farewell(after), "a key that is not ESC stopped the poem")
        self.assertTrue(carries_on(before, after), "the poem did not go on")
        self.assertRecitalEndsCleanly()

    def test_esc_and_a_key_typed_apart_within_one_delay_are_two_keys(self):
        # At speed 500 a character waits 150 ms. An ESC and a key typed
        # 80 ms apart inside that wait are read as each arrives, so the ESC
        # stands alone past its 25 ms window and stops the poem; read
        # together at the wait's end they would be one Alt key.
        self.start_recital(speed="500")
        self.session.wait_for(lambda rows: len(rows[5]) >= 2, timeout=20, what="the first poem line")
        self.session.press("Escape")
        time.sleep(0.08)
        self.session.type("x")
        self.session.wait_for(ends_with_farewell, what="the farewell")
        self.session.type("x")
        self.assertEndsCleanly()

    def test_alt_keys_and_long_sequences_leave_the_entry_alone(self):
        self.session.wait_for_text(HINT + "?")
        self.session.type("3")
        self.session.press("M-5")
        for reply in REPLIES:
            send_bytes(self.session, reply)
        self.session.type("5")
        rows = self.session.wait_for_text(HINT + "? 35")
        self.assertEqual(rows[4], HINT + "? 35")
        self.session.press("Enter")
        self.session.wait_for(lambda rows: rows[:3] == WARNING, what="the warning")



if __name__ == "__main__":
    unittest.main()
