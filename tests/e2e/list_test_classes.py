"""Lists the test classes of end-to-end test files, for CTest to run each
class as a test of its own: `module.Class` for each class that holds or
inherits test methods, read from the source without importing it (a file
whose tool is missing must still be listed, to skip when it runs). A file
with no such class is listed as its module, so that none is left out.
Prints one CMake list."""
import ast
import os
import sys


def test_classes(path):
    """The names of the file's test classes; none for a file that does not
    parse, which then runs, and fails, as a whole."""
    try:
        tree = ast.parse(open(path, encoding="utf-8").read(), path)
    except SyntaxError:
        return []
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def has_tests(node, seen=()):
        if any(isinstance(item, ast.FunctionDef) and item.name.startswith("test")
               for item in node.body):
            return True
        bases = [base.id for base in node.bases if isinstance(base, ast.Name)]
        return any(has_tests(classes[base], seen + (node.name,))
                   for base in bases if base in classes and base not in seen)

    return [name for name, node in classes.items() if has_tests(node)]


def main(paths):
    names = []
    for path in sorted(paths):
        module = os.path.splitext(os.path.basename(path))[0]
        names += [f"{module}.{name}" for name in test_classes(path)] or [module]
    print(";".join(names), end="")


if __name__ == "__main__":
    main(sys.argv[1:])
