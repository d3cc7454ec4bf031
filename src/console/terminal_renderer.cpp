namespace grolk {}
