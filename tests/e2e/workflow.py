"""Prints a GitHub workflow file as JSON, as GitHub reads its YAML: the
key "on", which YAML 1.1 takes for true, under its own name.

  python3 tests/e2e/workflow.py WORKFLOW.yml
"""
import json
import sys

import yaml

with open(sys.argv[1]) as workflow:
    flow = yaml.safe_load(workflow)
if True in flow:
    flow["on"] = flow.pop(True)
print(json.dumps(flow))
