{"format":"korva-case","version":1.5,"name":"","birthDate":"","testDate":"","scales":["A-B"],"concepts":["X"],"ratings":[[null]],"curConcept":0,"curScale":0,"complete":false}
