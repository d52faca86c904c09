in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
// The atlas holds coverage in its red channel (CanvasDraw.cpp): white at that alpha.
void main() { fragColor = vColor * vec4(1.0, 1.0, 1.0, texture(uAtlas, vUv).r); }
