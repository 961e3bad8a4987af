"""snapwerk.node as a file.

Invariant: the addon ships as "snapwerk.node", and its export directory carries the
module's own name, "snapwerk_win.node" (the name tools that list a DLL's exports show).
"""
import unittest

import pe_file
import winetest


class ShippedFile(unittest.TestCase):
    def test_export_directory_carries_the_module_name(self):
        # Fault: the export directory named after the shipped file, or no export directory.
        addon = winetest.DIST / "snapwerk.node"
        self.assertTrue(addon.is_file(), addon)
        self.assertEqual(pe_file.export_name(addon), "snapwerk_win.node")


if __name__ == "__main__":
    unittest.main(verbosity=2)
